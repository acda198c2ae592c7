#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/inventory/inventory_model.h"
#include "features/settings/watched_widget.h"

#include <QHash>
#include <QWidget>

#include <optional>

namespace features::inventory {

// "Inventory" ("/settings/inventory"): the stock value and today's usage, the category chips,
// one tile per item (tap: history; long press: edit; − and +: the quantity sheet), the stock
// report's print and share, and the stock requests with their pending badge.
class InventoryScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit InventoryScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

    void openQuantitySheet(const InventoryItem &item, bool add);
    void openItemForm(const std::optional<InventoryItem> &item);
    void openHistory(const InventoryItem &item);
    void openRequests();
    const InventoryView &view() const { return view_; }

private:
    struct Tile {
        AppCard *card;
        QLabel *name;
        QLabel *line;
        Pill *low;
        QLabel *icon;
        QString category;
    };
    void refresh() override;
    void rebuildChips();
    void rebuildTiles();
    Tile makeTile(const QString &id);
    // The item as the list holds it now (the tiles' buttons act on it).
    std::optional<InventoryItem> itemOf(const QString &id) const;
    void printReport();
    void shareReport();

    InventoryView view_;
    QString chosen_ = kAllCategories;
    QStringList shownChips_;
    QLabel *stockValue_;
    QLabel *usedToday_;
    QLabel *badge_;
    ChipRow *chips_;
    QWidget *empty_;
    QVBoxLayout *tiles_;
    QHash<QString, Tile> tileById_;
    QStringList tileOrder_;
    AppButton *addItem_;
};

}  // namespace features::inventory

#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/billing/edit_order_model.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace features::cashier {

// Changes the lines of a kitchen order already sent: quantities, removals, menu items added.
// Saving writes the new lines, logs every removed line, tells the kitchen by a change slip and
// revises a linked cash-on-delivery bill.
class EditOrderSheet : public QWidget {
    Q_OBJECT
public:
    explicit EditOrderSheet(WaiterOrder order, state::ProviderContainer &container, QWidget *parent = nullptr);
    ~EditOrderSheet() override;

    const Lines &draft() const { return draft_; }
    bool saving() const { return saving_; }
    void add(const MenuItem &item, const std::optional<QString> &variation);
    void save();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A line of the draft with its place.
    using DraftLine = std::pair<int, WaiterOrderItem>;

    void refresh();
    void redrawDraft();
    QWidget *draftRow(int index);
    static void setDraftRow(QWidget *row, const WaiterOrderItem &line);
    void redrawMenu();
    QWidget *menuTile(const MenuItem &item, int tileWidth);
    void tapItem(const MenuItem &item);
    void setSaving(bool saving);
    void message(const QString &text);
    Slip tellKitchen(const LineDiff &diff);

    WaiterOrder order_;
    Lines draft_;
    std::optional<QString> catFilter_;
    QString query_;
    bool saving_ = false;
    state::ProviderWatcher *watcher_;
    QVBoxLayout *lines_;
    QLabel *noLines_;
    std::unique_ptr<widgets::KeyedRows<int, DraftLine>> lineRows_;
    ChipRow *categories_;
    std::vector<QString> categoryIds_;
    AppTextField *search_;
    QWidget *tiles_;
    FlowLayout *tileFlow_;
    struct MenuTile {
        QPointer<QWidget> widget;
        MenuItem item;
        int width = 0;
    };
    QHash<QString, MenuTile> menuTiles_;  // the tile of each menu item shown, by item id
    QLabel *noMenu_;
    PriceText *total_;
    AppButton *discard_;
    AppButton *save_;
    QBoxLayout *bottom_;
};

// Opens the sheet over the window of `from` (92 % of its height); completes when it closes.
QCoro::Task<> showEditOrderSheet(QWidget *from, state::ProviderContainer &container, WaiterOrder order);

}  // namespace features::cashier

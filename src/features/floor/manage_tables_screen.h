#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "models/staff.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::floor {

// "Manage Tables": the zones strip (All, each zone, Add Zone; a long press edits a zone), the
// tables of the picked zone as cards with their QR panels, and "Add Table". It follows the live
// zones and tables. Controls: "manageTables.zones", "manageTables.addTable",
// "manageTables.table.<number>", "manageTables.empty".
class ManageTablesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ManageTablesScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

    void openZoneDialog(const std::optional<Zone> &existing, bool thenAddTable = false,
                        const std::optional<RestaurantTable> &table = std::nullopt);
    void openForm(const std::optional<RestaurantTable> &existing);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuildStrip(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables);
    void rebuildList(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables, bool loading);
    void openTableForm(const std::optional<RestaurantTable> &existing, const std::vector<Zone> &zones);

    state::ProviderWatcher *watcher_;
    std::optional<QString> selectedZoneId_;
    std::vector<Zone> stripZones_;
    ChipRow *strip_;
    QVBoxLayout *list_;
    QStackedLayout *body_;
    QWidget *spinner_;
    QWidget *empty_;
    QWidget *cards_;
    QLabel *emptyTitle_;
    QLabel *emptyHint_;
    // A card per table, kept while its table and the zones stay as they were.
    std::unique_ptr<widgets::KeyedRows<QString, std::pair<RestaurantTable, std::vector<Zone>>>> cardRows_;
    AppButton *addTable_;
};

}  // namespace features::floor

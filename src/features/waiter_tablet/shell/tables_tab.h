#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/waiter_tablet/widgets/shell_tab.h"

#include <QHash>
#include <QWidget>

namespace features::waiter_tablet {

class TableCard;

// The live floor: the waiter bar, the zone banner, the filter chips and counts, and the table
// cards in a grid by width. A seat opens the order screen; a table with guests its bills.
class TablesTab : public ShellTab {
    Q_OBJECT
public:
    explicit TablesTab(state::ProviderContainer &container, QWidget *parent = nullptr);
    TableCard *card(int64_t table) const { return cards_.value(table, nullptr); }
    void openSeat(int64_t table, int64_t seat);
    void tapTable(int64_t table);

private:
    void refresh();
    void layoutGrid();
    int gridWidth() const;
    void listResized(int width) override;

    state::ProviderWatcher *watcher_;
    QWidget *lastKnown_;
    QWidget *zoneRow_;
    QLabel *zoneBanner_;
    ChipRow *filters_;
    QLabel *stats_;
    QStackedWidget *body_;
    QWidget *grid_;
    QGridLayout *gridLayout_;
    QHash<int64_t, TableCard *> cards_;
    std::vector<int64_t> order_;
    int columns_ = 0;
    bool live_ = true;
};

}  // namespace features::waiter_tablet

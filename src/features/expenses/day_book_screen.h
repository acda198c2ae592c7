#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QString>
#include <QWidget>

#include <optional>

#include <vector>

namespace features::expenses {

// "Day Book": whether the shown day made money — sales less expenses less the stock used — with
// the three figures and the day's expenses by category. Bills are not followed: the figures are
// read again when the day, the expenses or the stock items change.
class DayBookScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit DayBookScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void addBreakdownRow();

    QWidget *netCard_;
    QLabel *netIcon_;
    QLabel *netLabel_;
    PriceText *net_;
    PriceText *sales_;
    PriceText *expenses_;
    PriceText *stockUsed_;
    QWidget *breakdown_;
    QVBoxLayout *breakdownColumn_;
    // One category line of the breakdown, with the divider above it (none on the first).
    struct BreakdownRow {
        QWidget *widget = nullptr;
        QWidget *divider = nullptr;
        QLabel *icon = nullptr;
        QLabel *name = nullptr;
        QProgressBar *bar = nullptr;
        PriceText *amount = nullptr;
    };
    std::vector<BreakdownRow> breakdownRows_;
    std::optional<bool> shownProfit_;
};

}  // namespace features::expenses

#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class PriceText;
class QLabel;
class QVBoxLayout;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::expenses {

// "Day Book": whether the shown day made money — sales less expenses less the stock used — with
// the three figures and the day's expenses by category. Bills are not followed: the figures are
// read again when the day, the expenses or the stock items change.
class DayBookScreen : public QWidget {
    Q_OBJECT
public:
    explicit DayBookScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh();

    state::ProviderWatcher *watcher_;
    QWidget *netCard_;
    QLabel *netIcon_;
    QLabel *netLabel_;
    PriceText *net_;
    PriceText *sales_;
    PriceText *expenses_;
    PriceText *stockUsed_;
    QWidget *breakdown_;
    QVBoxLayout *breakdownRows_;
    // The categories with their totals, and the day's expenses, the rows were made for.
    std::optional<std::pair<std::vector<std::pair<QString, double>>, double>> shownBreakdown_;
};

}  // namespace features::expenses

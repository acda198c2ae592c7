#pragma once

#include "models/purchase_bill.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include "models/day_close.h"
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::dayclose {

template <typename Record>
class HistoryFeed;

// The past end-of-day closes; a tap opens that day's Z report.
class DayCloseHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit DayCloseHistoryScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~DayCloseHistoryScreen() override;

private:
    void refresh();
    void open(const DayClose &day);

    QWidget *row(const DayClose &day, bool compact);

    std::unique_ptr<HistoryFeed<DayClose>> feed_;
    std::vector<PurchaseBill> purchases_;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::dayclose

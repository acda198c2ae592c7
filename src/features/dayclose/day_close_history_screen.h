#pragma once

#include "models/purchase_bill.h"

#include <QWidget>

#include <cstdint>
#include <vector>

struct DayClose;
namespace state {
class ProviderWatcher;
}

namespace features::dayclose {

class HistoryPage;

// The past end-of-day closes; a tap opens that day's Z report.
class DayCloseHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit DayCloseHistoryScreen(QWidget *parent = nullptr);

private:
    void refresh();
    void show(const std::vector<DayClose> &days);
    void open(const DayClose &day);

    HistoryPage *page_;
    std::vector<PurchaseBill> purchases_;
    uint64_t fetch_ = 0;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::dayclose

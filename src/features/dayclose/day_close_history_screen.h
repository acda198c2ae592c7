#pragma once

#include "core/widgets/keyed_rows.h"
#include "models/purchase_bill.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "models/day_close.h"
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::dayclose {

class HistoryPage;

// The past end-of-day closes; a tap opens that day's Z report.
class DayCloseHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit DayCloseHistoryScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~DayCloseHistoryScreen() override;

private:
    void refresh();
    void show(const std::vector<DayClose> &days);
    void open(const DayClose &day);

    // A row per day with the width it was drawn for, kept while both stay as they were.
    using ShownRow = std::pair<DayClose, bool>;

    QWidget *row(const DayClose &day, bool compact);

    HistoryPage *page_;
    std::unique_ptr<widgets::KeyedRows<QString, ShownRow>> rows_;
    std::vector<PurchaseBill> purchases_;
    uint64_t fetch_ = 0;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::dayclose

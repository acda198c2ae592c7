#pragma once

#include "models/purchase_bill.h"

#include <QWidget>

#include <cstdint>
#include <vector>

struct CashSession;
namespace state {
class ProviderWatcher;
}

namespace features::dayclose {

class HistoryPage;

// The past closed shifts of every counter; a tap opens that shift's Z report.
class ZHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ZHistoryScreen(QWidget *parent = nullptr);

private:
    void refresh();
    void show(const std::vector<CashSession> &shifts);

    HistoryPage *page_;
    std::vector<PurchaseBill> purchases_;
    uint64_t fetch_ = 0;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::dayclose

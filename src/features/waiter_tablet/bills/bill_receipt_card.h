#pragma once

#include "models/waiter_order.h"

#include <QFrame>

#include <vector>

class QVBoxLayout;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::waiter_tablet {

// A paper-like pre-bill of one seat: header, preview number, the merged lines, taxes, zone
// charge, round-off, total, the UPI QR where it applies. Follows the settings and the zones.
class BillReceiptCard : public QFrame {
    Q_OBJECT
public:
    BillReceiptCard(int64_t table, int64_t seat, std::vector<WaiterOrder> orders, state::ProviderContainer &container,
                    QWidget *parent = nullptr);
    void setOrders(int64_t table, int64_t seat, std::vector<WaiterOrder> orders);

private:
    void refresh();

    int64_t table_;
    int64_t seat_;
    std::vector<WaiterOrder> orders_;
    state::ProviderWatcher *watcher_;
    QVBoxLayout *body_;
};

}  // namespace features::waiter_tablet

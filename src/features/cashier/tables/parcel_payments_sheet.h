#pragma once

// The parcels waiting to pay at the counter. It follows the live list and, while that list has
// no data, shows the list it was opened with. A tap loads the order into the cart for payment,
// or releases an order a bill already paid to the kitchen.

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "models/waiter_order.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace features::cashier {

class ParcelPaymentsSheet : public QWidget {
    Q_OBJECT
public:
    ParcelPaymentsSheet(std::vector<WaiterOrder> shown, state::ProviderContainer &container);
    ~ParcelPaymentsSheet() override;

private:
    // An order with the country whose money its row shows.
    using ShownOrder = std::pair<WaiterOrder, QString>;

    void refresh();
    void tap(const WaiterOrder &order);

    std::vector<WaiterOrder> shown_;
    std::vector<WaiterOrder> orders_;
    QLabel *waiting_;
    QVBoxLayout *rows_;
    QLabel *empty_;
    std::unique_ptr<widgets::KeyedRows<QString, ShownOrder>> orderRows_;
    state::ProviderWatcher *watcher_;
};

// Opens the sheet over `from` with the waiting parcels as the counter shows them now.
void openParcelPaymentsSheet(QWidget *from, state::ProviderContainer &container);

}  // namespace features::cashier

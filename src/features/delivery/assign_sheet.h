#pragma once

// "Assign delivery boy": a rider of the roster, the least busy one, the counter's own staff
// ("We deliver it ourselves"), or back to the pool. Pickups and partner orders only get a
// snack bar. The actions close the sheet first; their answer shows on the screen below.

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace features::delivery {

class AssignSheet : public QWidget {
    Q_OBJECT
public:
    AssignSheet(WaiterOrder order, state::ProviderContainer &container);
    ~AssignSheet() override;

private:
    void refresh();
    // A choice from its texts, the kind first: "none", "auto", "rider" (id, name, load, current), "unassign".
    QWidget *choice(const QStringList &shows);
    void assign(QString riderId, QString riderName);
    void autoAssign();
    void toggleSelf();
    void unassign();

    WaiterOrder order_;
    QVBoxLayout *riders_;
    std::unique_ptr<widgets::KeyedRows<QString, QStringList>> choices_;
    state::ProviderWatcher *watcher_;
};

// Opens the sheet for a rider delivery or an own delivery; otherwise only a snack bar.
QCoro::Task<> showDeliveryAssignSheet(QWidget *from, state::ProviderContainer &container, WaiterOrder order);

}  // namespace features::delivery

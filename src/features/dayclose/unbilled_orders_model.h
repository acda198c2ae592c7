#pragma once

// The kitchen orders that no bill covers at the end of the day: how the dialog describes them
// and which of them a finish may touch. Pure.

#include "models/waiter_order.h"

#include <QSet>
#include <QString>

#include <vector>

class RegionConfig;

namespace features::dayclose {

QString kotKindLabel(const WaiterOrder &order);
QString kotWhereLabel(const WaiterOrder &order);
QString orderStatusLabel(OrderStatus status);
QString unbilledTitle(int64_t count);
// 62 pixels per order, held within 80 and 320.
int unbilledListHeight(int64_t count);

// First-round orders (and later rounds without their first round listed) that are not billed,
// out for delivery or named by a bill on the device, oldest first.
std::vector<WaiterOrder> unbilledFrom(const std::vector<WaiterOrder> &active, const QSet<QString> &billedOrderIds);

struct FinishPlan {
    std::vector<WaiterOrder> withRider;  // never touched here
    std::vector<WaiterOrder> toClose;
    std::vector<WaiterOrder> laterRounds;
    double worth = 0;
    std::vector<WaiterOrder> all() const;
};
FinishPlan finishPlanOf(const std::vector<WaiterOrder> &listed, const std::vector<WaiterOrder> &active);
QString ridersOutText(int64_t count);
QString finishQuestion(const FinishPlan &plan, const RegionConfig &region);
QString finishedText(int64_t ok, int64_t all);

inline const QString kFinishTitle = QStringLiteral("Close them without a bill?");

}  // namespace features::dayclose

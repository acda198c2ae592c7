#pragma once

// Billing one cart as several bills: one bill for an equal split, or one per group of units.
// The kitchen orders of the cart are settled once, with the first number and the sum of all
// the totals, after every bill is saved.

#include "core/state/state_fwd.h"
#include "features/cashier/billing/split_bill_model.h"

#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace features::cashier {

// What a split has saved so far (kept by the sheet across a retry).
struct SplitProgress {
    QStringList numbers;
    double total = 0;
    QList<int> billedLabels;  // the groups saved
};

// The zone of the cart's table, or none.
std::optional<Zone> cartZone(state::ProviderContainer &container, const CurrentOrder &cart);

// One bill for the whole cart with `method`; then the closing steps. A failed bill runs none.
QCoro::Task<utils::Result<Bill>> billEqualSplit(state::ProviderContainer *container, QString method);

// One bill per group with its method, each awaited before the next, into `progress`. A failing
// bill stops the run: its message is returned and the closing steps wait for a run that bills
// the rest. Once every group is billed the closing steps run with the first number and the sum.
QCoro::Task<std::optional<QString>> billGroupSplit(state::ProviderContainer *container, std::vector<SplitGroup> groups,
                                                   QStringList methods, std::shared_ptr<SplitProgress> progress);

}  // namespace features::cashier

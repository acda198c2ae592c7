#pragma once

// The restaurant's purchase bills, which the shift and day reports count as money out. The
// purchases area gives it its live list; until then it answers an empty list, as the reports
// treat a list still loading.

#include "core/state/providers.h"
#include "core/state/business_scoped.h"
#include "core/state/stream.h"
#include "models/purchase_bill.h"

#include <vector>

namespace features::dayclose {

inline const auto purchaseBillsProvider = state::StreamProvider<std::vector<PurchaseBill>>(
    QStringLiteral("purchaseBills"), [](state::Ref &) { return state::Stream<std::vector<PurchaseBill>>::value({}); });
ZERBANO_BUSINESS_SCOPED(purchaseBillsProvider, state::ScopedSlot::purchaseBills);

}  // namespace features::dayclose

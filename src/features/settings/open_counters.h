#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>

// The ids of the billing counters that have an open cash shift (sorted, distinct); an empty
// list when there is no cloud root or the query fails. Answered by the cash-session service.
using OpenCountersQuery = std::function<QCoro::Task<QStringList>()>;

// Until the cash-session service answers here, no counter counts as having an open shift,
// which is also what a failed query gives.
inline const auto openCountersQueryProvider = state::Provider<OpenCountersQuery>(
    "openCountersQuery",
    [](state::Ref &) -> OpenCountersQuery { return []() -> QCoro::Task<QStringList> { co_return QStringList(); }; });

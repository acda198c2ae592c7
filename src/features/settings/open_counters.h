#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

// The ids of the billing counters that have an open cash shift (sorted, distinct); none when the
// cloud could not be read, so a caller can say the check did not happen. Answered by the
// cash-session service.
using OpenCountersQuery = std::function<QCoro::Task<std::optional<QStringList>>()>;

// Until the cash-session service answers here, no counter counts as having an open shift,
// which is also what a failed query gives.
inline const auto openCountersQueryProvider = state::Provider<OpenCountersQuery>(
    "openCountersQuery",
    [](state::Ref &) -> OpenCountersQuery {
        return []() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList(); };
    });

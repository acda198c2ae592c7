#pragma once

#include "core/state/provider_container.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::businesses {

inline constexpr qint64 kRestoreWaitMs = 45'000;
inline constexpr qint64 kCreateWaitMs = 20'000;

// Moves this device to another business of the account: the restore guard held throughout,
// the session's new business stored, the record boxes emptied, the business restored (waited
// for at most 45 s; a longer restore goes on under its own guard count), every business-scoped
// provider re-scoped. Only a failure to store the session fails the switch (nothing else is
// done then), after the guard is lowered.
QCoro::Task<utils::Result<>> switchBusiness(state::ProviderContainer &container, QString businessId);

// Creates a further business (waited for at most 20 s), switches to it and names it. The new
// id, or none when the business was not created.
QCoro::Task<std::optional<QString>> addBusiness(state::ProviderContainer &container, QString name);

}  // namespace features::businesses

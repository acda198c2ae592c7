#pragma once

#include "features/businesses/device_flags.h"

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QString>

namespace features::businesses {

// Where the first-run pages lead on: "/login" without a session, "/dashboard" once the
// onboarding is done or the device has a named settings record, else "/onboarding".
QCoro::Task<QString> routeAfterPermissions(state::ProviderContainer &container);

}  // namespace features::businesses

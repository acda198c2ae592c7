#pragma once

#include "features/businesses/business_gateway.h"
#include "features/businesses/business_info.h"
#include "features/businesses/device_flags.h"

#include "core/state/providers.h"

#include <functional>
#include <vector>

namespace features::businesses {

// A state value, so a test can hand in its own steps on a running container.
inline const auto businessGatewayProvider = state::StateProvider<BusinessGateway>(
    QStringLiteral("businessGateway"), [](state::Ref &) { return deviceBusinessGateway(); });

// The account's businesses: the root business first; read anew by every watcher after a drop.
extern const state::FutureProvider<std::vector<BusinessInfo>> businessesProvider;

// The first-run flags of this device (the box "onboarding").
inline const auto deviceFlagsProvider =
    state::StateProvider<DeviceFlags>(QStringLiteral("deviceFlags"), [](state::Ref &) { return boxDeviceFlags(); });

// Asks the platform for Bluetooth scan and connect, location in use and notifications; the
// answers are not examined. Desktops and Linux have none of these to ask: a no-op there.
using PermissionRequest = std::function<QCoro::Task<>()>;
inline const auto permissionRequestProvider = state::StateProvider<PermissionRequest>(
    QStringLiteral("permissionRequest"),
    [](state::Ref &) -> PermissionRequest { return []() -> QCoro::Task<> { co_return; }; });

// Whether the local bills box holds any bill; the checklist asks each time it is built.
extern const state::StateProvider<std::function<bool()>> checklistBillsProvider;

}  // namespace features::businesses

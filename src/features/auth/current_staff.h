#pragma once

#include "core/state/providers.h"
#include "models/staff.h"

#include <optional>

// The staff member signed in on this device for each staff home: set by the splash from the
// staff document and by the tablet's staff sign-in; none at first.
inline const auto currentWaiterProvider = state::StateProvider<std::optional<StaffMember>>(
    QStringLiteral("currentWaiter"), [](state::Ref &) { return std::optional<StaffMember>(); });
inline const auto currentKitchenStaffProvider = state::StateProvider<std::optional<StaffMember>>(
    QStringLiteral("currentKitchenStaff"), [](state::Ref &) { return std::optional<StaffMember>(); });
inline const auto currentDeliveryStaffProvider = state::StateProvider<std::optional<StaffMember>>(
    QStringLiteral("currentDeliveryStaff"), [](state::Ref &) { return std::optional<StaffMember>(); });

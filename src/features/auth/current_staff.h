#pragma once

#include "core/state/providers.h"

#include <QString>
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

// Sets the current staff member of a session role: "kitchen", "delivery", else the waiter.
inline void setCurrentStaff(state::ProviderContainer &container, const QString &sessionRole, StaffMember member) {
    if (sessionRole == QLatin1String("kitchen"))
        container.notifier(currentKitchenStaffProvider).setState(std::move(member));
    else if (sessionRole == QLatin1String("delivery"))
        container.notifier(currentDeliveryStaffProvider).setState(std::move(member));
    else
        container.notifier(currentWaiterProvider).setState(std::move(member));
}

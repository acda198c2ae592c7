#pragma once

#include "core/state/providers.h"
#include "features/auth/current_staff_providers.h"

#include <QString>
#include "models/staff.h"

#include <optional>

// The staff member signed in on this device for each staff home: set by the splash from the
// staff document and by the tablet's staff sign-in; none at first. They are the providers the
// waiter, kitchen and delivery homes watch, so a sign-in reaches the screen it opens.
using features::auth::currentDeliveryStaffProvider;
using features::auth::currentKitchenStaffProvider;
using features::auth::currentWaiterProvider;

// Sets the current staff member of a session role: "kitchen", "delivery", else the waiter.
inline void setCurrentStaff(state::ProviderContainer &container, const QString &sessionRole, StaffMember member) {
    if (sessionRole == QLatin1String("kitchen"))
        container.notifier(currentKitchenStaffProvider).setState(std::move(member));
    else if (sessionRole == QLatin1String("delivery"))
        container.notifier(currentDeliveryStaffProvider).setState(std::move(member));
    else
        container.notifier(currentWaiterProvider).setState(std::move(member));
}

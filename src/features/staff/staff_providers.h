#pragma once

// What the staff pages read and write (tests set their own).

#include "core/state/providers.h"
#include "core/state/stream.h"
#include "core/utils/result.h"
#include "models/staff.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace features::staff {

// Every member of the active business by name, live.
extern const state::StreamProvider<std::vector<StaffMember>> staffListProvider;

struct StaffWrites {
    // Saved, or the failure with the message to show.
    std::function<QCoro::Task<utils::Result<>>(StaffMember)> save;
    // Removed, or the failure ("Could not delete — check connection").
    std::function<QCoro::Task<utils::Result<>>(QString staffId)> remove;
};
extern const state::Provider<StaffWrites> staffWritesProvider;

// The zones a waiter may be given: the live zone list by sort order; none while it loads or
// after it failed.
extern const state::Provider<std::vector<Zone>> staffZonesProvider;

}  // namespace features::staff

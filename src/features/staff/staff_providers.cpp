/*
 * Connects the staff pages to StaffService and to the waiter's zone list, with both writes held as
 * functions in a provider so that a container can replace them.
 */
#include "features/staff/staff_providers.h"
#include "core/state/business_scoped.h"

#include "features/auth/staff_service.h"
#include "features/waiter/tables/tables_providers.h"

namespace features::staff {

namespace {

// The service answers with an optional refusal text: none means saved. A refusal fills both fields
// of the Failure with the same text.
QCoro::Task<utils::Result<>> saveMember(StaffMember member) {
    auto saving = StaffService::saveWithError(std::move(member));
    const std::optional<QString> refusal = co_await std::move(saving);
    if (!refusal) co_return utils::Result<>();
    co_return utils::Failure{*refusal, *refusal};
}

QCoro::Task<utils::Result<>> removeMember(QString staffId) {
    auto deleting = StaffService::deleteStaff(staffId);
    co_return co_await std::move(deleting);
}

}  // namespace

const state::StreamProvider<std::vector<StaffMember>> staffListProvider(QStringLiteral("staffList"), [](state::Ref &) {
    return StaffService::streamAll();
});
ZERBANO_BUSINESS_SCOPED(staffListProvider, state::ScopedSlot::staffList);

const state::Provider<StaffWrites> staffWritesProvider(QStringLiteral("staffWrites"), [](state::Ref &) {
    return StaffWrites{&saveMember, &removeMember};
});

// Watching the zones, not reading them once, makes this list follow later changes. Without a value
// it is an empty list, so callers need no null check.
const state::Provider<std::vector<Zone>> staffZonesProvider(QStringLiteral("staffZones"), [](state::Ref &ref) {
    const auto zones = ref.watch(waiter::firestoreZonesProvider);
    const std::vector<Zone> *list = zones.valueOrNull();
    return list ? *list : std::vector<Zone>();
});

}  // namespace features::staff

#include "features/staff/staff_providers.h"
#include "core/state/business_scoped.h"

#include "features/auth/staff_service.h"
#include "features/waiter/tables/tables_providers.h"

namespace features::staff {

const state::StreamProvider<std::vector<StaffMember>> staffListProvider(QStringLiteral("staffList"), [](state::Ref &) {
    return StaffService::streamAll();
});
ZERBANO_BUSINESS_SCOPED(staffListProvider, state::ScopedSlot::staffList);

const state::Provider<StaffWrites> staffWritesProvider(QStringLiteral("staffWrites"), [](state::Ref &) {
    return StaffWrites{[](StaffMember member) { return StaffService::saveWithError(std::move(member)); },
                       [](QString staffId) { return StaffService::deleteStaff(std::move(staffId)); }};
});

const state::Provider<std::vector<Zone>> staffZonesProvider(QStringLiteral("staffZones"), [](state::Ref &ref) {
    const auto zones = ref.watch(waiter::firestoreZonesProvider);
    const std::vector<Zone> *list = zones.valueOrNull();
    return list ? *list : std::vector<Zone>();
});

}  // namespace features::staff

#pragma once

// The outside work the dashboard screen starts: the cloud sync of a pull, the till's version
// stamp, the update check after its frames and the cloud's answer whether a shift is open.
// Tests override the provider.

#include "core/state/providers.h"
#include "core/utils/result.h"
#include "core/widgets/widgets_fwd.h"
#include "features/dayclose/cash_session_providers.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace features::dashboard {

struct DashboardServices {
    // The full incremental cloud sync (a pull's; its failure is logged and the figures stay).
    std::function<QCoro::Task<utils::Result<>>()> syncFromCloud;
    std::function<QCoro::Task<>()> reportWinTillVersion;
    std::function<QCoro::Task<>(QWidget *screen)> checkForUpdate;
    // Whether the shift of that id is open on any counter of the business.
    std::function<QCoro::Task<bool>(QString shiftId)> isShiftOpen;
};

// The device's, asking `shifts` whether a shift is open.
DashboardServices deviceDashboardServices(features::dayclose::CashSessionService shifts);

inline const auto dashboardServicesProvider = state::Provider<DashboardServices>(
    QStringLiteral("dashboardServices"),
    [](state::Ref &ref) { return deviceDashboardServices(ref.watch(features::dayclose::cashSessionServiceProvider)); });

}  // namespace features::dashboard

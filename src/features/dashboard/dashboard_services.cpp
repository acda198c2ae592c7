#include "features/dashboard/dashboard_services.h"

#include "core/firebase/firebase_service.h"
#include "core/update/windows_update_checker.h"
#include "features/dayclose/cash_session_service.h"

namespace features::dashboard {

DashboardServices deviceDashboardServices() {
    DashboardServices s;
    s.syncFromCloud = [] {
        return utils::doneOr(FirebaseService::syncFromCloud(), QStringLiteral("Could not sync from the cloud."),
                             QStringLiteral("dashboard sync"));
    };
    s.reportWinTillVersion = [] { return FirebaseService::reportWinTillVersion(); };
    s.checkForUpdate = [](QWidget *screen) { return WindowsUpdateChecker::checkOnce(screen); };
    s.isShiftOpen = [](QString shiftId) {
        return features::dayclose::CashSessionService::isShiftOpen(std::move(shiftId));
    };
    return s;
}

}  // namespace features::dashboard

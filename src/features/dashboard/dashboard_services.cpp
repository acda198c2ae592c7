/*
 * Binds the dashboard's outside work to the device's own cloud sync, version report and update
 * check, and passes the shift question to the given cash session service.
 */
#include "features/dashboard/dashboard_services.h"

#include "core/firebase/firebase_service.h"
#include "core/update/windows_update_checker.h"

namespace features::dashboard {

DashboardServices deviceDashboardServices(features::dayclose::CashSessionService shifts) {
    DashboardServices s;
    s.syncFromCloud = [] {
        return utils::doneOr(FirebaseService::syncFromCloud(), QStringLiteral("Could not sync from the cloud."),
                             QStringLiteral("dashboard sync"));
    };
    s.reportWinTillVersion = [] { return FirebaseService::reportWinTillVersion(); };
    s.checkForUpdate = [](QWidget *screen) { return WindowsUpdateChecker::checkOnce(screen); };
    // The lambda keeps its own copy of `shifts`, so it works after this function returns.
    s.isShiftOpen = [shifts](QString shiftId) { return shifts.isShiftOpen(std::move(shiftId)); };
    return s;
}

}  // namespace features::dashboard

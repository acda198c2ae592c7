#pragma once

// The rider's online flag: changed at once for every screen, then reported one after another to
// the device's session box, the rider's staff record and the presence endpoint. A stored online
// flag reports itself once at start; a new push token is reported only while online.

#include "core/state/providers.h"
#include "core/state/state_notifier.h"
#include "models/staff.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace features::rider {

inline constexpr int64_t kPresenceTimeoutMs = 8'000;

// What the flag's reports reach; the application fills them (tests set their own).
struct PresenceServices {
    // The stored flag; none when the box is closed, the key missing or not a boolean.
    std::function<std::optional<bool>()> storedOnline;
    // Stores the flag in the session box; failures are ignored.
    std::function<QCoro::Task<>(bool online)> storeOnline;
    std::function<QCoro::Task<>(QString staffId, bool online)> setStaffOnline;
    std::function<std::optional<QString>()> restaurantUid;
    std::function<std::optional<StaffMember>()> rider;
    std::function<QCoro::Task<>()> ensurePermission;
    std::function<QCoro::Task<std::optional<QString>>()> pushToken;
    // POSTs the encoded body to "setDriverPresence" within kPresenceTimeoutMs; the answer is dropped.
    std::function<QCoro::Task<>(QByteArray body)> postPresence;
    // Calls `onRefresh` at each new push token until the returned cancel runs.
    std::function<std::function<void()>(std::function<void()> onRefresh)> onTokenRefresh;
};
extern const state::Provider<PresenceServices> presenceServicesProvider;

// {"restaurantId", "staffId", "name", "fcmToken" (when known), "online"} in that order.
QByteArray presenceBody(const QString &restaurantUid, const StaffMember &rider, const std::optional<QString> &token,
                        bool online);

class DriverOnlineNotifier final : public state::StateNotifier<bool> {
public:
    explicit DriverOnlineNotifier(PresenceServices services);
    ~DriverOnlineNotifier() override;
    // Never fails; completes once the three reports were tried.
    QCoro::Task<> setOnline(bool online);

protected:
    void dispose() override;

private:
    QCoro::Task<> postPresence(bool online);

    PresenceServices services_;
    std::function<void()> cancelRefresh_;
};

inline const auto driverOnlineProvider = state::StateNotifierProvider<DriverOnlineNotifier>(
    "driverOnline", [](state::Ref &ref) { return std::make_unique<DriverOnlineNotifier>(ref.read(presenceServicesProvider)); });

}  // namespace features::rider

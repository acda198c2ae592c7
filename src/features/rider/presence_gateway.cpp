/*
 * Builds the functions through which the rider's online flag is kept on the device, written to the
 * staff record and posted to the cloud, and installs them in place of the default
 * presenceServicesProvider. The session's device is read once, when the services are built, while
 * the rider and the cloud clients are read from the container at each call. A failed local write
 * or a failed post is logged and goes no further; the staff write hands its task to the caller,
 * who deals with its outcome.
 */
#include "features/rider/presence_gateway.h"

#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "core/firebase/device_session.h"
#include "core/firebase/firebase_service.h"
#include "core/notifications/driver_push_service.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "features/auth/auth_providers.h"
#include "features/auth/current_staff_providers.h"
#include "features/auth/session_box.h"
#include "features/auth/staff_service.h"
#include "features/rider/driver_online.h"

namespace features::rider {

state::Override presenceGatewayOverride() {
    return presenceServicesProvider.overrideWith([](state::Ref &ref) {
        // Kept as a plain pointer in rider and postPresence, so neither may be called once the
        // container is gone.
        state::ProviderContainer *c = &ref.container();
        const SessionServices session = ref.read(sessionServicesProvider);
        PresenceServices s;
        s.storedOnline = []() -> std::optional<bool> {
            const firebase::DeviceSession *device = FirebaseService::device();
            if (!device) return std::nullopt;
            const std::optional<QVariant> value = device->sessionValue(QString::fromLatin1(session_box::kDriverOnline));
            // A missing value and one that is not a bool both give none, which a caller can tell
            // apart from a stored false.
            if (!value || value->typeId() != QMetaType::Bool) return std::nullopt;
            return value->toBool();
        };
        s.storeOnline = [device = session.device](bool online) -> QCoro::Task<> {
            // Without a device, or without an open box below, the flag is simply not kept and the
            // task ends normally.
            if (!device) co_return;
            try {
                auto opening = device->sessionBox();
                box::UntypedBox *box = co_await opening;
                if (!box) co_return;
                auto writing = session_box::write(*box, {{session_box::kDriverOnline, box::Value(online)}});
                co_await writing;
            } catch (...) {
                logLine(QStringLiteral("[Rider] online flag not kept on this device: %1").arg(describeError(std::current_exception())));
            }
        };
        s.setStaffOnline = [](QString staffId, bool online) { return StaffService::setDriverOnline(staffId, online); };
        s.restaurantUid = [] { return FirebaseService::safeRestaurantUid(); };
        s.rider = [c] { return c->read(features::auth::currentDeliveryStaffProvider); };
        s.ensurePermission = [] { return DriverPushService::instance().ensurePermission(); };
        s.pushToken = [] { return DriverPushService::instance().token(); };
        // The started cloud's clients, read when the flag is sent.
        s.postPresence = [c](QByteArray body) -> QCoro::Task<> {
            const auto functions = c->read(cloudFunctionsProvider);
            const auto auth = c->read(cloudAuthProvider);
            if (!functions) co_return;
            try {
                QString token;
                // Without an auth client the token stays empty and the post is still made.
                if (auth) {
                    auto reading = auth->getIdToken();
                    token = co_await reading;
                }
                // The same limit goes to the post itself and to the wait around it, and it runs
                // from here, after the token has been read.
                auto posting = async::withTimeout(functions->post(QStringLiteral("setDriverPresence"), body, token,
                                                                  kPresenceTimeoutMs),
                                                  kPresenceTimeoutMs);
                co_await posting;
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[driverPresence] not sent: %1").arg(QString::fromUtf8(e.what())));
            }
        };
        s.onTokenRefresh = [](std::function<void()> onRefresh) {
            return DriverPushService::instance().onTokenRefresh(std::move(onRefresh));
        };
        return s;
    });
}

}  // namespace features::rider

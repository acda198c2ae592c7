/*
 * Keeps the rider's online flag and sends it outwards through injected functions, each checked
 * before use, so an unset one skips its step. A switch runs storage, staff record and presence
 * post in that order, while a start with the flag on or a new push token goes straight to the
 * post. Failures thrown in a step are logged and stop there.
 */
#include "features/rider/driver_online.h"

#include "core/utils/async.h"
#include "features/rider/rider_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace features::rider {

namespace {

QByteArray quoted(const QString &text) {
    // A one-element array encodes the text with JSON's escapes; its brackets are dropped.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text ab the array is ["ab"], 6 bytes, and the middle 4 are kept, so the result
    // carries its own quotes.
    return array.mid(1, array.size() - 2);
}

}  // namespace

const state::Provider<PresenceServices> presenceServicesProvider("presenceServices",
                                                                 [](state::Ref &) { return PresenceServices(); });

QByteArray presenceBody(const QString &restaurantUid, const StaffMember &rider, const std::optional<QString> &token,
                        bool online) {
    // Joined by hand because QJsonObject would sort the keys and lose the fixed order.
    QByteArray body = "{\"restaurantId\":" + quoted(restaurantUid) + ",\"staffId\":" + quoted(rider.id) +
                      ",\"name\":" + quoted(rider.name);
    if (token) body += ",\"fcmToken\":" + quoted(*token);
    body += online ? ",\"online\":true}" : ",\"online\":false}";
    return body;
}

// The base class is initialised before services_, so the stored flag is read before the move
// empties the parameter. No reader or no stored value means offline.
DriverOnlineNotifier::DriverOnlineNotifier(PresenceServices services)
    : StateNotifier<bool>(services.storedOnline ? services.storedOnline().value_or(false) : false),
      services_(std::move(services)) {
    if (services_.onTokenRefresh) {
        cancelRefresh_ = services_.onTokenRefresh([this] {
            if (state()) async::fireAndForget(postPresence(true), QStringLiteral("driverPresence"));
        });
    }
    if (state()) {
        // Works from a copy of the services: it may outlive this notifier.
        async::fireAndForget(postPresence(true), QStringLiteral("driverPresence"));
    }
}

DriverOnlineNotifier::~DriverOnlineNotifier() {
    if (cancelRefresh_) cancelRefresh_();
}

void DriverOnlineNotifier::dispose() {
    // Emptying the member as it is called keeps the destructor from cancelling a second time.
    if (cancelRefresh_) std::exchange(cancelRefresh_, {})();
}

QCoro::Task<> DriverOnlineNotifier::setOnline(bool online) {
    setState(online);
    const PresenceServices services = services_;
    try {
        if (services.storeOnline) {
            auto storing = services.storeOnline(online);
            co_await storing;
        }
    } catch (const std::exception &e) {
        driverPresenceLog(QStringLiteral("online switch not kept: %1").arg(QString::fromUtf8(e.what())));
    }
    // A separate try, so a failed store still lets the staff record be written.
    try {
        const std::optional<StaffMember> rider = services.rider ? services.rider() : std::nullopt;
        if (rider && services.setStaffOnline) {
            auto writing = services.setStaffOnline(rider->id, online);
            co_await writing;
        }
    } catch (const std::exception &e) {
        driverPresenceLog(QStringLiteral("staff online not written: %1").arg(QString::fromUtf8(e.what())));
    }
    auto posting = postPresence(online);
    co_await posting;
}

QCoro::Task<> DriverOnlineNotifier::postPresence(bool online) {
    const PresenceServices services = services_;
    try {
        const std::optional<StaffMember> rider = services.rider ? services.rider() : std::nullopt;
        const std::optional<QString> uid = services.restaurantUid ? services.restaurantUid() : std::nullopt;
        // Without a rider, a non-empty restaurant id and a post function there is nothing to send,
        // so permission is not asked either.
        if (!rider || !uid || uid->isEmpty() || !services.postPresence) co_return;
        if (online && services.ensurePermission) {
            auto asking = services.ensurePermission();
            co_await asking;
        }
        // Stays empty when no token is found, and presenceBody then leaves the key out.
        std::optional<QString> token;
        if (services.pushToken) {
            auto reading = services.pushToken();
            token = co_await reading;
        }
        auto posting = services.postPresence(presenceBody(*uid, *rider, token, online));
        co_await posting;
    } catch (const std::exception &e) {
        driverPresenceLog(QString::fromUtf8(e.what()));
    }
}

}  // namespace features::rider

/*
 * Supplies a gateway with what it asks of its device, in two layers. The DeviceSession methods
 * answer with nothing, so a subclass overrides only what its device can provide. BoxDeviceSession
 * reads and writes the session box through DatabaseService's store, checking on each call that the
 * box is open, and passes the local day close on to DatabaseService.
 */
#include "core/database/database_service.h"
#include "core/firebase/device_session.h"
#include "core/utils/async.h"

namespace firebase {

namespace {
const QString kSessionBox = QStringLiteral("auth_session");
}  // namespace

std::optional<QVariant> DeviceSession::sessionValue(const QString &) const {
    return std::nullopt;
}
QCoro::Task<> DeviceSession::storeSessionText(QString, QString) {
    co_return;
}
std::optional<DateTime> DeviceSession::localDayCloseAt() const {
    return std::nullopt;
}
void DeviceSession::storeLocalDayCloseAt(const std::optional<DateTime> &) {}
QCoro::Task<QString> DeviceSession::deviceId() {
    co_return QString();
}
QCoro::Task<> DeviceSession::seedHealedCounter(QString) {
    co_return;
}

// A session value as the gateway reads it: texts as texts; another kind as a non-text value.
std::optional<QVariant> BoxDeviceSession::sessionValue(const QString &key) const {
    box::BoxStore &store = DatabaseService::store();
    if (!store.isOpen(kSessionBox)) return std::nullopt;
    const box::UntypedBox &session = store.untypedBox(kSessionBox);
    if (!session.containsKey(key)) return std::nullopt;
    const box::Value value = session.get(key);
    // A caller tells the cases apart by type: a stored text "b1" comes back as that text, while a
    // stored number comes back as the int of its kind, not as the number itself. A missing key has
    // already returned none.
    if (value.kind() == box::Value::Kind::Text) return QVariant(value.toText());
    return QVariant(int(value.kind()));
}

// A closed box takes nothing.
QCoro::Task<> BoxDeviceSession::storeSessionText(QString key, QString value) {
    box::BoxStore &store = DatabaseService::store();
    if (!store.isOpen(kSessionBox)) co_return;
    auto put = store.untypedBox(kSessionBox).put(key, box::Value(value));
    co_await put;
}

std::optional<DateTime> BoxDeviceSession::localDayCloseAt() const {
    return DatabaseService::localDayCloseAt();
}

void BoxDeviceSession::storeLocalDayCloseAt(const std::optional<DateTime> &time) {
    // Both branches return at once, so a caller cannot learn here whether the write succeeded.
    if (time)
        async::fireAndForget(DatabaseService::setLocalDayCloseAt(*time), QStringLiteral("localDayCloseAt"));
    else
        async::fireAndForget(DatabaseService::clearLocalDayCloseAt(), QStringLiteral("localDayCloseAt"));
}

}  // namespace firebase

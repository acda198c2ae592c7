#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"

namespace {

const QString kSessionBox = QStringLiteral("auth_session");

// A session value as the gateway reads it: texts as texts; another kind as a non-text value.
std::optional<QVariant> sessionValue(const QString &key) {
    box::BoxStore &store = DatabaseService::store();
    if (!store.isOpen(kSessionBox)) return std::nullopt;
    const box::UntypedBox &session = store.untypedBox(kSessionBox);
    if (!session.containsKey(key)) return std::nullopt;
    const box::Value value = session.get(key);
    if (value.kind() == box::Value::Kind::Text) return QVariant(value.toText());
    return QVariant(int(value.kind()));
}

// Stores a text in the session box when it is open; a closed box takes nothing.
QCoro::Task<> storeSessionText(QString key, QString value) {
    box::BoxStore &store = DatabaseService::store();
    if (!store.isOpen(kSessionBox)) co_return;
    auto put = store.untypedBox(kSessionBox).put(key, box::Value(value));
    co_await put;
}

}  // namespace

void FirebaseService::useDeviceStore() {
    FirebaseHooks &h = hooks();
    h.sessionValue = &sessionValue;
    h.storeSessionText = &storeSessionText;
    h.loadLocalDayCloseAt = [] { return DatabaseService::localDayCloseAt(); };
    h.storeLocalDayCloseAt = [](const std::optional<DateTime> &time) {
        if (time)
            async::fireAndForget(DatabaseService::setLocalDayCloseAt(*time), QStringLiteral("localDayCloseAt"));
        else
            async::fireAndForget(DatabaseService::clearLocalDayCloseAt(), QStringLiteral("localDayCloseAt"));
    };
}

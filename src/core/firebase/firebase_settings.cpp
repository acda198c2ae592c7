#include "cloud/value/field_value.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "models/restaurant_settings.h"

#include <algorithm>
#include <vector>

namespace {

// The shared values of this device's settings pushes under way; forgotten once none is left, so
// a later change back to one of them by another device is taken again.
std::vector<QVariantMap> &pushesUnderWay() {
    static std::vector<QVariantMap> pushes;
    return pushes;
}
int &runningPushes() {
    static int running = 0;
    return running;
}

}  // namespace

bool FirebaseService::isOwnSettingsPushUnderWay(const RestaurantSettings &settings) {
    const std::vector<QVariantMap> &pushes = pushesUnderWay();
    return std::find(pushes.begin(), pushes.end(), settings.toMap(QVariant())) != pushes.end();
}

QCoro::Task<> FirebaseService::syncSettings(RestaurantSettings settings) {
    using namespace firebase::detail;
    const std::optional<QString> root = restaurantDoc();
    if (!root) co_return;
    pushesUnderWay().push_back(settings.toMap(QVariant()));
    ++runningPushes();
    try {
        // The hash lives only in the private security document; none leaves that document alone.
        if (settings.voidPinHash) {
            const QVariant hash =
                settings.voidPinHash->isEmpty() ? cloud::FieldValue::deleteField() : QVariant(*settings.voidPinHash);
            QVariantMap security;
            security.insert(QStringLiteral("voidPinHash"), hash);
            security.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
            co_await setDocument(*root + QStringLiteral("/private/security"), std::move(security), true);
        }
        co_await setDocument(*root, settings.toMap(cloud::FieldValue::deleteField()), true);
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("syncSettings"), e);
    } catch (...) {
        logUnknownFailure(QStringLiteral("syncSettings"));
    }
    if (--runningPushes() == 0) pushesUnderWay().clear();
}

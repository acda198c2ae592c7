#include "cloud/value/field_value.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "models/restaurant_settings.h"

QCoro::Task<> FirebaseService::syncSettings(RestaurantSettings settings) {
    using namespace firebase::detail;
    const std::optional<QString> root = restaurantDoc();
    if (!root) co_return;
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
}

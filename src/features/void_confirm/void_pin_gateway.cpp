/*
 * Supplies the void PIN server from the cloud functions, as an override for voidPinServerProvider.
 * Both functions ask FirebaseService when called, not when the override is made, so it can be
 * created before the cloud starts and follows a change of the active business.
 */
#include "features/void_confirm/void_pin_gateway.h"

#include "cloud/value/error.h"
#include "core/firebase/cloud_calls.h"
#include "core/firebase/firebase_service.h"
#include "core/security/void_pin.h"
#include "features/void_confirm/void_pin_check.h"

namespace features::void_confirm {

state::Override voidPinGatewayOverride() {
    return voidPinServerProvider.overrideWithValue(VoidPin::Server{
        [](QString name, QVariant data) -> QCoro::Task<QVariant> {
            firebase::CloudFunctions *functions = FirebaseService::functions();
            // A cloud that is not started is reported by a throw, inside the task, so the caller
            // meets it when awaiting.
            if (!functions) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud is not started"));
            auto call = functions->call(std::move(name), data.toMap(), std::nullopt);
            const QVariantMap answer = co_await call;
            co_return QVariant(answer);
        },
        [] { return FirebaseService::activeBusinessId(); }});
}

}  // namespace features::void_confirm

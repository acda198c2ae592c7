/*
 * Wraps the server call that clears stale kitchen orders, so that a caller gets either the counts
 * or a Failure.
 */
#include "features/settings/kitchen_orders_call.h"

#include "core/firebase/firebase_service.h"
#include "features/settings/kot_settings_model.h"

namespace features::settings {

// The raw error is kept as the second part in both cases, even where the user's text leaves it
// out.
utils::Failure staleClearFailure(bool apply, const QString &error) {
    return utils::Failure{
        apply ? QStringLiteral("Could not reach the server. Nothing was cleared.") : couldNotClearText(error), error};
}

namespace {

QCoro::Task<utils::Result<QVariantMap>> clearStaleOrders(bool apply) {
    auto clearing = FirebaseService::clearStaleKitchenOrders(apply);
    const std::optional<QVariantMap> counts = co_await std::move(clearing);
    if (counts) co_return *counts;
    // The empty optional carries no reason, so the error is fetched separately afterwards.
    co_return staleClearFailure(apply, FirebaseService::lastClearStaleError());
}

}  // namespace

const state::Provider<StaleKitchenOrdersCall> staleKitchenOrdersCallProvider(
    QStringLiteral("staleKitchenOrdersCall"), [](state::Ref &) { return StaleKitchenOrdersCall{&clearStaleOrders}; });

}  // namespace features::settings

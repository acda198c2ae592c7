#include "features/settings/kitchen_orders_call.h"

#include "core/firebase/firebase_service.h"

namespace features::settings {

const state::Provider<StaleKitchenOrdersCall> staleKitchenOrdersCallProvider(
    QStringLiteral("staleKitchenOrdersCall"), [](state::Ref &) {
        return StaleKitchenOrdersCall{[](bool apply) { return FirebaseService::clearStaleKitchenOrders(apply); },
                                      [] { return FirebaseService::lastClearStaleError(); }};
    });

}  // namespace features::settings

/*
 * Turns the order being taken into a written one in three steps: gather a draft from the
 * providers, write it through the gateway, then clear the state it came from. Only the first and
 * last steps touch the container; the middle one works on its own copies and reports through a
 * ConfirmOutcome. That outcome carries all the last step needs, so it has to be handed on once the
 * write has finished. An order that was not written leaves the cart and the voice note in place
 * for another try.
 */
#include "features/waiter_tablet/taking/cart_confirm.h"

#include "core/firebase/firebase_service.h"
#include "features/auth/auth_providers.h"
#include "features/auth/current_staff_providers.h"
#include "features/waiter/waiter_providers.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/voice_upload.h"

namespace features::waiter_tablet {

// The lambdas hold their own copy of the order service, so a copied gateway keeps working on its
// own. The restaurant id is asked for at each call, not fixed when the provider is built.
const state::Provider<OrderGateway> orderGatewayProvider(QStringLiteral("waiterOrderGateway"), [](state::Ref &ref) {
    const waiter::WaiterOrderService orders = ref.watch(waiter::waiterOrderServiceProvider);
    OrderGateway gateway;
    gateway.restaurantUid = [] { return FirebaseService::safeRestaurantUid(); };
    gateway.create = [orders](WaiterOrder order) { return orders.create(std::move(order)); };
    gateway.sendVoice = [orders](VoiceUpload upload) { startVoiceUpload(orders, std::move(upload)); };
    return gateway;
});

// Everything is read once, not watched, so the draft is a snapshot: later changes to the cart or
// the menu do not reach an order already being confirmed.
OrderDraft readOrderDraft(state::ProviderContainer &container, int64_t table, int64_t seat) {
    OrderDraft draft;
    draft.table = table;
    draft.seat = seat;
    draft.cart = container.read(cartProvider);
    draft.orderType = container.read(orderContextProvider).orderType;
    draft.parcelCustomerName = container.read(parcelCustomerNameProvider);
    draft.waiter = container.read(auth::currentWaiterProvider);
    if (const auto &session = container.read(authProvider)) draft.sessionName = session->name;
    draft.menu = container.read(waiterMenuItemsProvider);
    draft.categories = container.read(waiterCategoriesProvider);
    // While the stream has no value yet this is null, and the draft keeps its default
    // activeOrders.
    if (const auto *active = container.read(waiter::activeOrdersStreamProvider).valueOrNull())
        draft.activeOrders = *active;
    draft.businessDay = container.read(waiter::waiterOrderServiceProvider).businessDay();
    draft.voicePath = container.read(voiceRecordingPathProvider);
    draft.voiceDurationMs = container.read(voiceRecordingDurationMsProvider);
    return draft;
}

// The parameters are taken by value because the coroutine suspends at the co_await; references to
// a caller's locals could dangle by the time it resumes.
QCoro::Task<ConfirmOutcome> confirmOrder(OrderGateway gateway, OrderDraft draft, DateTime now) {
    ConfirmOutcome outcome;
    // An unset function counts as no restaurant, since calling an empty std::function would throw.
    const std::optional<QString> uid = gateway.restaurantUid ? gateway.restaurantUid() : std::nullopt;
    if (!uid || uid->isEmpty()) {
        outcome.kind = ConfirmOutcome::Kind::noRestaurant;
        outcome.message = kNoRestaurantMessage;
        co_return outcome;
    }
    const int64_t count = cartCount(draft.cart);
    const double total = cartTotal(draft.cart, draft.orderType, draft.menu);
    WaiterOrder order = buildWaiterOrder(draft, *uid, now);
    // The gateway gets a copy, because the id and the order itself are still needed for the
    // outcome after the wait.
    auto creating = gateway.create(order);
    const std::optional<QString> number = co_await creating;
    if (!number) {
        outcome.kind = ConfirmOutcome::Kind::failed;
        outcome.message = kSaveFailedMessage;
        co_return outcome;
    }
    outcome.kind = ConfirmOutcome::Kind::sent;
    outcome.address = orderSentAddress(draft.table, draft.seat, order.id, count, total);
    // The dereference of voicePath relies on hasVoiceNote answering true only for a path that is
    // set.
    if (hasVoiceNote(draft.voicePath)) {
        outcome.voice = VoiceUpload{order.id, *uid, *draft.voicePath, draft.voiceDurationMs, draft.table, draft.seat};
    }
    // The move comes last, after order.id has gone into the address and the voice upload.
    outcome.order = std::move(order);
    co_return outcome;
}

// Any outcome other than sent returns at once and clears nothing. The order context is left alone,
// so the table, seat and order type stay chosen.
void applySentOrder(state::ProviderContainer &container, const ConfirmOutcome &outcome) {
    if (outcome.kind != ConfirmOutcome::Kind::sent) return;
    // The upload gets its own copy of the path and duration from the outcome, so clearing the
    // providers below does not take them away.
    if (outcome.voice) {
        const OrderGateway &gateway = container.read(orderGatewayProvider);
        if (gateway.sendVoice) gateway.sendVoice(*outcome.voice);
    }
    container.notifier(cartProvider).clear();
    container.notifier(voiceRecordingPathProvider).setState(std::nullopt);
    container.notifier(voiceRecordingDurationMsProvider).setState(std::nullopt);
    container.notifier(parcelCustomerNameProvider).setState(std::nullopt);
}

}  // namespace features::waiter_tablet

#pragma once

// CONFIRM ORDER without the dialog: read the draft from the state, write the order, and on
// success empty the cart, hand the voice note to its background upload and answer where the
// waiter goes next. The cloud comes through orderGatewayProvider, so tests set their own.

#include "core/state/providers.h"
#include "features/waiter_tablet/taking/order_draft.h"

#include <QCoroTask>

#include <functional>

namespace features::waiter_tablet {

// The kept voice note of a written order, for its background upload.
struct VoiceUpload {
    QString orderId;
    QString restaurantUid;
    QString path;
    std::optional<int64_t> durationMs;
    int64_t table = 0;
    int64_t seat = 0;
};

struct OrderGateway {
    std::function<std::optional<QString>()> restaurantUid;
    // The number to show, or none when the order was not written.
    std::function<QCoro::Task<std::optional<QString>>(WaiterOrder)> create;
    // Starts the upload and attach of a voice note; never awaited by the review.
    std::function<void(VoiceUpload)> sendVoice;
};
extern const state::Provider<OrderGateway> orderGatewayProvider;

inline const QString kNoRestaurantMessage =
    QStringLiteral("Restaurant not signed in. Cannot save the order. Sign in from the dashboard, then try again.");
inline const QString kSaveFailedMessage = QStringLiteral("Could not save the order. Check your connection and try again.");

// The draft as the state holds it now, for the review's table and seat.
OrderDraft readOrderDraft(state::ProviderContainer &container, int64_t table, int64_t seat);

struct ConfirmOutcome {
    enum class Kind { noRestaurant, failed, sent };
    Kind kind = Kind::failed;
    QString message;         // for the snack bar when not sent
    QString address;         // the order-sent screen when sent
    WaiterOrder order;       // the written order when sent
    std::optional<VoiceUpload> voice;
};

// Writes the order of `draft`; changes no state.
QCoro::Task<ConfirmOutcome> confirmOrder(OrderGateway gateway, OrderDraft draft, DateTime now);
// After a sent order: the voice upload starts, the cart, the voice note and the parcel name
// are cleared.
void applySentOrder(state::ProviderContainer &container, const ConfirmOutcome &outcome);

}  // namespace features::waiter_tablet

#pragma once

// Kitchen writes that ran past their bound. The write may still land from the cloud's offline
// queue, so the next send of the same seat, parcel or delivery first looks for the attempt's
// document among the live orders and takes it as sent: nothing is cooked twice.

#include "core/state/providers.h"
#include "features/cashier/order/current_order.h"
#include "models/waiter_order.h"

#include <QHash>
#include <QString>

#include <optional>

namespace features::cashier {

struct KitchenAttempt {
    QString orderId;
    KitchenSent lines;  // units by line key the attempt carried
    bool operator==(const KitchenAttempt &) const = default;
};
using KitchenAttempts = QHash<QString, KitchenAttempt>;

inline const auto kitchenAttemptsProvider = state::StateProvider<KitchenAttempts>(
    QStringLiteral("cashierKitchenAttempts"), [](state::Ref &) { return KitchenAttempts(); });

// The place a send belongs to: the seat, the fired parcel, the counter parcel or the delivery.
QString attemptKeyOf(const CurrentOrder &cart, const std::optional<QString> &firedId);

void rememberAttempt(state::ProviderContainer &container, const QString &key, const WaiterOrder &order);
// The attempt of `key`, forgotten: its document as the live list shows it, when it is there and
// the cart still holds everything it carried.
std::optional<WaiterOrder> takeLandedAttempt(state::ProviderContainer &container, const QString &key,
                                             const CurrentOrder &cart);

}  // namespace features::cashier

#pragma once

// The state that belongs to the order in progress but not to the cart record (the kitchen orders
// it came from, the fired or held parcel being billed, the card scheme, the customers, the pending
// bill being settled and the parked parcel draft) in one record, and the menu grid's filters.

#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "features/cashier/order/current_order.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <vector>

struct RestaurantSettings;

namespace features::cashier {

// The fired parcel KOT whose lines the cart holds.
struct KotFired {
    QString id;
    QString number;
    bool operator==(const KotFired &) const = default;
};

struct CreditInfo {
    QString name;
    QString phone;
    bool operator==(const CreditInfo &) const = default;
};

struct DeliveryInfo {
    QString address;
    QString name;
    QString phone;
    bool operator==(const DeliveryInfo &) const = default;
};

// The company buyer of a full tax invoice.
struct B2bInfo {
    QString address;
    QString name;
    QString trn;
    bool operator==(const B2bInfo &) const = default;
};

// The parcel's customer and the token (order number) shown to them.
struct ParcelInfo {
    std::optional<QString> customerName;
    QString token;
    bool operator==(const ParcelInfo &) const = default;
};

struct ParcelVoice {
    std::optional<int64_t> durationMs;
    QString url;
    bool operator==(const ParcelVoice &) const = default;
};

struct DraftDiscount {
    std::optional<QString> reason;
    QString type;
    double value = 0;
    bool operator==(const DraftDiscount &) const = default;
};

// The parked parcel cart (memory only).
struct ParcelDraft {
    int64_t activeSetIndex = 0;
    KitchenSent baseline;  // the kitchen-sent map at parking
    std::optional<DraftDiscount> discount;
    std::optional<ParcelInfo> info;
    std::optional<KotFired> kotFired;
    std::optional<QString> loyaltyPhone;
    DateTime savedAt;
    std::vector<ParcelSet> sets;
    bool operator==(const ParcelDraft &) const = default;
};

template <typename T>
using Maybe = std::optional<T>;

// The pieces of the order in progress beside the cart record, in one record the current order
// keeps beside its cart (CurrentOrderNotifier writes it when the order ends or moves seat; the
// flows set single pieces with setOrderSide).
struct OrderSide {
    KitchenSent kitchenSent;         // what of each line the kitchen already has
    Maybe<KotFired> kotFired;        // the fired parcel KOT whose lines the cart holds
    QStringList linkedWaiterOrders;  // the seat's kitchen orders the cart came from
    Maybe<QString> parcelOrderId;    // the held parcel being paid
    Maybe<ParcelVoice> parcelVoice;
    Maybe<ParcelInfo> parcelInfo;
    Maybe<QString> cardBrand;            // the card scheme chosen for the bill
    Maybe<QString> settlingPendingBill;  // the pending bill being settled
    Maybe<CreditInfo> creditInfo;        // the customers of the bill
    Maybe<DeliveryInfo> deliveryInfo;
    Maybe<B2bInfo> b2bInfo;
    Maybe<ParcelDraft> parcelDraft;  // the parked parcel cart, waiting for the counter
    bool operator==(const OrderSide &) const = default;

    // The next order's record when this one ends without a bill or the counter takes another seat:
    // the customers and the parked parcel draft stay.
    OrderSide keptForNextSeat() const;
    // The next order's record after a bill: only the parked parcel draft stays.
    OrderSide keptAfterBill() const;
};

// Kept for the life of the container and never stored; a business switch starts it afresh.
inline const auto orderSideProvider =
    state::StateProvider<OrderSide>(QStringLiteral("cashierOrderSide"), [](state::Ref &) { return OrderSide(); });
ZERBANO_BUSINESS_SCOPED(orderSideProvider, state::ScopedSlot::cashierOrderSide);

// Sets one piece of the order's side record.
template <typename V>
void setOrderSide(state::StateController<OrderSide> &side, V OrderSide::*piece, std::type_identity_t<V> value) {
    OrderSide next = side.state();
    next.*piece = std::move(value);
    side.setState(std::move(next));
}

// The menu grid's filters, the screen's and not the order's.
inline const auto cashierSearchProvider =
    state::StateProvider<QString>(QStringLiteral("cashierSearch"), [](state::Ref &) { return QString(); });
inline const auto cashierCategoryProvider = state::StateProvider<Maybe<QString>>(
    QStringLiteral("cashierCategory"), [](state::Ref &) { return Maybe<QString>(); });
inline const auto cashierMealTimeProvider = state::StateProvider<Maybe<QString>>(
    QStringLiteral("cashierMealTime"), [](state::Ref &) { return Maybe<QString>(); });
// True while a bill is being minted from the cart: the cart takes no changes then. The billing
// guard holds it, so no reset of the order touches it.
inline const auto cashierMintingProvider =
    state::StateProvider<bool>(QStringLiteral("cashierMinting"), [](state::Ref &) { return false; });

// The counter id bills are stamped with: none below two billing counters, else this device's
// counter ("1" when it has no valid assignment).
std::optional<QString> activeBillingCounterId(const RestaurantSettings &settings);

}  // namespace features::cashier

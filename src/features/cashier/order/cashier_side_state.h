#pragma once

// The small pieces of state that belong to the order in progress but not to the cart record:
// the kitchen orders it came from, the fired or held parcel being billed, the card scheme, the
// customers, the menu grid's filters and the parked parcel draft. Each is a plain state
// provider, kept for the life of the container and never stored.

#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "features/cashier/order/current_order.h"

#include <QString>
#include <QStringList>

#include <optional>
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

inline const auto cashierKitchenSentProvider =
    state::StateProvider<KitchenSent>(QStringLiteral("cashierKitchenSent"), [](state::Ref &) { return KitchenSent(); });
inline const auto cashierKotFiredProvider = state::StateProvider<Maybe<KotFired>>(
    QStringLiteral("cashierKotFired"), [](state::Ref &) { return Maybe<KotFired>(); });
inline const auto cashierLinkedWaiterOrdersProvider = state::StateProvider<QStringList>(
    QStringLiteral("cashierLinkedWaiterOrders"), [](state::Ref &) { return QStringList(); });
inline const auto cashierParcelOrderIdProvider = state::StateProvider<Maybe<QString>>(
    QStringLiteral("cashierParcelOrderId"), [](state::Ref &) { return Maybe<QString>(); });
inline const auto cashierCardBrandProvider = state::StateProvider<Maybe<QString>>(
    QStringLiteral("cashierCardBrand"), [](state::Ref &) { return Maybe<QString>(); });
inline const auto cashierSearchProvider =
    state::StateProvider<QString>(QStringLiteral("cashierSearch"), [](state::Ref &) { return QString(); });
inline const auto cashierCategoryProvider = state::StateProvider<Maybe<QString>>(
    QStringLiteral("cashierCategory"), [](state::Ref &) { return Maybe<QString>(); });
inline const auto cashierMealTimeProvider = state::StateProvider<Maybe<QString>>(
    QStringLiteral("cashierMealTime"), [](state::Ref &) { return Maybe<QString>(); });
inline const auto cashierCreditInfoProvider = state::StateProvider<Maybe<CreditInfo>>(
    QStringLiteral("cashierCreditInfo"), [](state::Ref &) { return Maybe<CreditInfo>(); });
inline const auto cashierDeliveryInfoProvider = state::StateProvider<Maybe<DeliveryInfo>>(
    QStringLiteral("cashierDeliveryInfo"), [](state::Ref &) { return Maybe<DeliveryInfo>(); });
inline const auto cashierB2bInfoProvider = state::StateProvider<Maybe<B2bInfo>>(
    QStringLiteral("cashierB2bInfo"), [](state::Ref &) { return Maybe<B2bInfo>(); });
inline const auto cashierSettlingPendingBillProvider = state::StateProvider<Maybe<QString>>(
    QStringLiteral("cashierSettlingPendingBill"), [](state::Ref &) { return Maybe<QString>(); });
ZERBANO_BUSINESS_SCOPED(cashierSettlingPendingBillProvider, state::ScopedSlot::cashierSettlingPendingBill);
inline const auto cashierParcelInfoProvider = state::StateProvider<Maybe<ParcelInfo>>(
    QStringLiteral("cashierParcelInfo"), [](state::Ref &) { return Maybe<ParcelInfo>(); });
inline const auto cashierParcelVoiceProvider = state::StateProvider<Maybe<ParcelVoice>>(
    QStringLiteral("cashierParcelVoice"), [](state::Ref &) { return Maybe<ParcelVoice>(); });
// True while a bill is being minted from the cart: the cart takes no changes then.
inline const auto cashierMintingProvider =
    state::StateProvider<bool>(QStringLiteral("cashierMinting"), [](state::Ref &) { return false; });
inline const auto cashierParcelDraftProvider = state::StateProvider<Maybe<ParcelDraft>>(
    QStringLiteral("cashierParcelDraft"), [](state::Ref &) { return Maybe<ParcelDraft>(); });

// The counter id bills are stamped with: none below two billing counters, else this device's
// counter ("1" when it has no valid assignment).
std::optional<QString> activeBillingCounterId(const RestaurantSettings &settings);

}  // namespace features::cashier

#pragma once

// The cashier's order in progress: one immutable record replaced whole on every change, its
// parcel sets, what is derived from them, and the line key that names a dish everywhere.

#include "models/bill.h"
#include "models/clearable.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct MenuItem;
struct WaiterOrderItem;

namespace features::cashier {

// Units of each dish (by line key) that the kitchen orders linked to the cart already hold.
using KitchenSent = QHash<QString, int64_t>;

// One pack of lines sold `parcelQty` times (three identical take-away packs are one set).
// A line inside a set keeps parcelQty 1; the multiplier lives on the set.
struct ParcelSet {
    std::vector<BillItem> items{};
    int64_t parcelQty = 1;

    struct Changes {
        std::optional<std::vector<BillItem>> items{};
        std::optional<int64_t> parcelQty{};
    };
    ParcelSet copyWith(const Changes &changes) const;

    // One pack: (price + add-ons) x quantity over the lines, from 0 in line order.
    double subtotal() const;
    double total() const { return subtotal() * static_cast<double>(parcelQty); }
    int64_t itemCount() const;
    bool isEmpty() const { return items.empty(); }
    // The lines with the set's multiplier written onto them.
    std::vector<BillItem> flattenedItems() const;

    bool operator==(const ParcelSet &) const = default;
};

// The parts of a "Split" payment.
struct SplitParts {
    double cash = 0;
    double card = 0;
    double credit = 0;
    bool operator==(const SplitParts &) const = default;
};

// The cart: "Dining" at a table and seat, "Parcel" or "Delivery".
struct CurrentOrder {
    QString orderType = QStringLiteral("Parcel");
    std::optional<int64_t> tableNumber{};
    std::optional<int64_t> seatNumber{};
    std::vector<ParcelSet> parcelSets{ParcelSet{}};  // never empty
    int64_t activeSetIndex = 0;
    std::optional<QString> paymentMethod{};
    std::optional<QString> discountType{};  // "percent", "flat" or "loyalty"
    double discountValue = 0;
    std::optional<QString> discountReason{};  // never blank
    double splitCash = 0;
    double splitCard = 0;
    double splitCredit = 0;
    double tipAmount = 0;
    std::optional<QString> channel{};  // partner channels only
    std::optional<QString> aggregatorRef{};
    std::optional<QString> loyaltyPhone{};

    struct Changes {
        std::optional<QString> orderType{};
        Clearable<int64_t> tableNumber{};
        Clearable<int64_t> seatNumber{};
        std::optional<std::vector<ParcelSet>> parcelSets{};
        std::optional<int64_t> activeSetIndex{};
        Clearable<QString> paymentMethod{};
        Clearable<QString> discountType{};
        std::optional<double> discountValue{};
        Clearable<QString> discountReason{};
        std::optional<double> splitCash{};
        std::optional<double> splitCard{};
        std::optional<double> splitCredit{};
        std::optional<double> tipAmount{};
        Clearable<QString> channel{};
        Clearable<QString> aggregatorRef{};
        Clearable<QString> loyaltyPhone{};
    };
    CurrentOrder copyWith(const Changes &changes) const;
    // The changes that make the cart one of `orderType` off any seat, with no payment, discount,
    // partner or loyalty phone; its lines and tip stay.
    static Changes clearedTermsAs(const QString &orderType);

    // A fresh cart of the given type: one empty set, everything else at its start.
    static CurrentOrder fresh(const QString &orderType = QStringLiteral("Parcel"));

    bool isEmpty() const;
    int64_t setCount() const { return static_cast<int64_t>(parcelSets.size()); }
    // The set at activeSetIndex, or an empty set outside the cart when the index is out of range.
    const ParcelSet &activeSet() const;
    // Before discount, charges and tax; set multipliers included.
    double subtotal() const;
    // Units the customer gets.
    int64_t itemCount() const;
    std::vector<BillItem> allItems() const;
    // What a bill stores: quantity per pack, multiplier in parcelQty.
    std::vector<BillItem> allFlattenedItems() const;
    // What a seat parks: quantities multiplied out, parcelQty 1.
    std::vector<BillItem> foldedItems() const;
    // "T<table>-S<seat>", or "" without both.
    QString seatKey() const;
    bool usesParcelPricing() const;
    bool isAggregatorOrder() const;
    // An aggregator order is billed under its partner's settlement method.
    std::optional<QString> forcedPaymentMethod() const;
    // False only for an aggregator order without its partner's reference.
    bool aggregatorReady() const;

    double unitPriceFor(const MenuItem &item, const std::optional<QString> &variationName = std::nullopt,
                        std::optional<double> variationPrice = std::nullopt) const;
    std::vector<AddOn> resolveAddOnsFor(const MenuItem &item, const std::vector<AddOn> &chosen) const;
    // The discount on `subtotal`, clamped to 0..subtotal.
    double discountAmountFor(double subtotal) const;

    bool operator==(const CurrentOrder &) const = default;
};

// The seat key "T<table>-S<seat>".
QString seatKeyOf(int64_t table, int64_t seat);

// "<menuItemId>|<variation>|<add-on names sorted by code unit, joined by |>|<note>": the same
// dish for merging, for the quantities the kitchen holds and for the kitchen reconciliation.
QString lineKeyOf(const BillItem &line);
QString waiterLineKeyOf(const WaiterOrderItem &line);
// The add-on names of `addOns`, sorted by code unit (case-sensitive) and joined by "|".
QString addOnNamesKey(const std::vector<AddOn> &addOns);

// The percent discount: round(value x subtotal / 100 x 100) / 100 on the double, halves away
// from zero. Not clamped.
double percentDiscountOf(double percent, double subtotal);

// Kitchen lines merged by line key into cart lines (parcelQty 1), in the order their keys first
// appear; later lines of a key add their quantity. `sent` (when given) receives the merged
// quantity of each key.
std::vector<BillItem> mergedKitchenLines(const std::vector<const WaiterOrderItem *> &lines,
                                         KitchenSent *sent = nullptr);

}  // namespace features::cashier

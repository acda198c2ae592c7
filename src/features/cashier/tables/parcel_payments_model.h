#pragma once

// The parcel payments sheet's rows and what a tap on one does.

#include "models/waiter_order.h"

#include <QString>

#include <optional>
#include <vector>

class RegionConfig;

namespace features::cashier {

struct TableServices;

struct ParcelPaymentRow {
    QString orderId;
    QString badge;     // "#<display number>"
    QString customer;  // the name, or "Parcel"
    QString items;     // "<q> item(s)"
    QString amount;    // currency symbol and the whole amount
    std::optional<QString> voiceUrl;
    std::optional<int64_t> voiceDurationMs;
    bool operator==(const ParcelPaymentRow &) const = default;
};

// "<n> waiting".
QString waitingText(std::size_t count);
// The sum of price x quantity over the order's lines.
double parcelLinesTotal(const WaiterOrder &order);
ParcelPaymentRow parcelPaymentRow(const WaiterOrder &order, const RegionConfig &region);

// A tap either loads the order into the cart for payment, or, for an order a bill already
// pays, releases it to the kitchen with that bill's number and amount.
struct ParcelTap {
    enum class Kind { load, release };
    Kind kind = Kind::load;
    QString billNumber;
    double amount = 0;
    bool operator==(const ParcelTap &) const = default;
};
ParcelTap parcelTapFor(const WaiterOrder &order, const TableServices &services);

inline constexpr int64_t kReleaseBoundMs = 8'000;
inline const QString kReleasedText = QStringLiteral("Already billed — released to kitchen");

}  // namespace features::cashier

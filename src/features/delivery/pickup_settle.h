#pragma once

// Settling a pickup or an own delivery at the counter: the cashier says how the customer paid,
// the order is closed as delivered with that payment, and exactly one bill carries it — the
// order's bill on this device, updated (and moved to the shift that takes the money), or a bill
// made now. One settle of an order at a time per device; across devices a cloud claim per order
// keeps a second bill from being made.

#include "core/state/provider_container.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace features::delivery {

// The pay sheet's answer: the cash part of a "Split" (0 otherwise) and the method ("Cash",
// "Card", "UPI", "Split", "Credit").
struct PaymentChoice {
    double cash = 0;
    QString method;
    bool operator==(const PaymentChoice &) const = default;
};

// What the order is marked with: nothing collected on credit; the card part of a split is the rest.
struct PaymentParts {
    double collected = 0;
    double card = 0;
    double cash = 0;
    bool operator==(const PaymentParts &) const = default;
};
PaymentParts paymentParts(const PaymentChoice &choice, double amount);
// The typed cash part: 0 when it is no number, then clamped to 0..amount.
double cashPartOf(const QString &typed, double amount);

// The screen a settle talks to; every entry is asked only while the screen is mounted.
struct SettleUi {
    std::function<QCoro::Task<std::optional<PaymentChoice>>()> askPayment;
    // "Already billed elsewhere?" with the other till's number: true for "Bill again anyway".
    std::function<QCoro::Task<bool>(QString billNumber)> confirmBillAgain;
    // The open-shift gate; shows its own message when it refuses.
    std::function<bool()> requireOpenShift;
    std::function<bool()> mounted;
    std::function<void(QString text, int64_t durationMs, bool error)> message;
};

// The order has a live bill here: settle onto it.
QCoro::Task<> settleSelfHandled(state::ProviderContainer &container, SettleUi ui, WaiterOrder order, double amount);
// No live bill here: bill the order now (with the payment already chosen when `preset` is given).
QCoro::Task<> collectPickup(state::ProviderContainer &container, SettleUi ui, WaiterOrder order, double amount,
                            std::optional<PaymentChoice> preset = std::nullopt);

// The text of the "Already billed elsewhere?" question for the other till's bill number.
QString billedElsewhereText(const QString &billNumber);

// Whether a settle of the order runs on this device now.
bool settleRunning(const QString &orderId);

}  // namespace features::delivery

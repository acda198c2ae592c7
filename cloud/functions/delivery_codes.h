#pragma once

#include "cloud/engine/engine.h"

#include <QVariant>

namespace cloud::functions {

// The two codes that hand a delivery over, checked here and never on the rider's phone:
//   claimDelivery {"orderId", "pin"?} -> {"result": "ok" | "taken" | "wrong_pin" | "gone" | "locked"}
//     a rider takes a ready delivery with the pickup PIN of its kitchen ticket (an order that has
//     one is never taken without it); the order's rider becomes the caller, in one step with
//     the check, so two riders never both hear "ok".
//   checkDeliveryCode {"orderId", "code"?, "withoutCode"?} -> {"result": "ok" | "wrong" | "locked" | "gone"}
//     the rider carrying the order gives the customer's code at the door (or delivers without
//     it after the warning, which is recorded); the order then takes its delivered mark.
// Five wrong tries of one order's code lock that code for a quarter of an hour, for every rider.
class DeliveryCodes {
public:
    static constexpr int kWrongTries = 5;
    static constexpr qint64 kLockMs = 15 * 60 * 1000;

    explicit DeliveryCodes(engine::Engine &engine) : engine_(engine) {}

    QVariant claim(const Caller &caller, const QVariant &data);
    QVariant checkDeliveryCode(const Caller &caller, const QVariant &data);

private:
    engine::Engine &engine_;
};

}  // namespace cloud::functions

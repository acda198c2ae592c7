#pragma once

#include "cloud/engine/access.h"
#include "cloud/engine/storage.h"

#include <QString>

// What the floor (waiters, kitchen, riders) may do to the shared order documents and see of
// them and of the bills: the codes that hand a delivery over are checked by the server, so
// only the counter reads them, and only the counter changes what a delivery costs or who
// carries it.
namespace cloud::engine {

// Where a path of a restaurant's sales lies: its restaurant, business ("" for the root) and
// collection ("waiter_orders", "bills", ...), for a document directly under the collection.
struct SalesPath {
    QString restaurant;
    QString business;
    QString collection;
    QString id;
};
std::optional<SalesPath> salesPathOf(const QString &path);

// The fields that hand a delivery over: the rider's pickup PIN and the customer's code.
inline const QString kPickupPin = QStringLiteral("pickupPin");
inline const QString kDeliveryOtp = QStringLiteral("deliveryOtp");
// Set by the server only: the customer's code was given at the door, or the rider delivered
// without it after the warning.
inline const QString kDeliveryCodeVerified = QStringLiteral("deliveryCodeVerified");
inline const QString kDeliveryCodeSkipped = QStringLiteral("deliveryCodeSkipped");
// How a code the reader may not see is shown: present, so the rider app knows to ask for
// one, and never a code that passes.
inline const QString kHiddenCode = QStringLiteral("****");

// Whether a floor role's create or update of an order (`request.path` in "waiter_orders") keeps
// to what that role may change: a rider only the stage of a delivery it carries, a waiter or
// the kitchen nothing of a delivery's price, payment, rider or codes.
bool floorMayChangeOrder(const Caller &caller, const AccessRequest &request);

// The restaurant's read view: the floor sees orders and bills with their codes hidden; a rider
// sees delivery orders only, and only the bills of the deliveries it carries (read from `storage`,
// the engine's own, inside the engine's calls).
ReadView restaurantReadView(const Storage &storage);

}  // namespace cloud::engine

#pragma once

// The stock's cloud writes that two devices can race on: a stock change as an increment, the
// kitchen's request batch with what became of it, and the owner's answer to a request as a claim.

#include "models/inventory.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace firebase::stock {

// Pushes an item after a stock change: its fields as set, and its quantity as an increment of
// `quantityChange`, so changes made on two devices both count.
QCoro::Task<> syncStockChange(InventoryItem item, double quantityChange);

// What became of a kitchen's requests.
enum class RequestsSent { written, queued, failed, noScope };
// One batch, bounded at 15 seconds; on a time-out it stays queued offline (`queued`).
QCoro::Task<RequestsSent> submitRequests(std::vector<InventoryRequest> requests);

// Who answers a request: `taken` when this device's status write was accepted while the request
// was still "pending" as read, `refused` when another answer came first (or it is gone).
enum class RequestClaim { taken, refused, failed };
QCoro::Task<RequestClaim> claimRequest(QString requestId, QString status);

}  // namespace firebase::stock

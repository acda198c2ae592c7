#pragma once

// The stock requests as the owner's page and the kitchen's screen see them: the order of the
// cards, their texts, the pending purchase list, and the requests one sending builds.

#include "features/inventory/inventory_providers.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

#include <utility>
#include <vector>

namespace features::inventory {

// Pending first, newest first within each group.
InventoryRequests sortedRequests(InventoryRequests requests);

struct RequestCard {
    QString title;   // "Tomato  ·  2.5 kg"
    QString byLine;  // "By Ravi  ·  5 Mar, 2:07 PM"
    QString badge;   // "PENDING", "FULFILLED", "REJECTED"
    bool answerable = false;  // exactly "pending": Reject and Fulfil
};
RequestCard requestCard(const InventoryRequest &request);

// (item name, "3.5 kg"): the pending requests summed per "<name>|<unit>", by name ignoring case.
using PurchaseRows = QList<QPair<QString, QString>>;
PurchaseRows pendingPurchaseList(const InventoryRequests &requests);
// "Pending — 5 Mar 2026".
QString pendingListTitle(const DateTime &today);
// The note a fulfilment leaves on its movement: "Kitchen request · <requestedBy>".
QString fulfilNote(const InventoryRequest &request);

// The kitchen's entered quantities, in the order first entered.
using EnteredQuantities = std::vector<std::pair<QString, double>>;
// Sets (a number above 0, at most the quantity bound) or clears (anything else) an item's
// quantity from the typed text.
void enterQuantity(EnteredQuantities &entered, const QString &itemId, const QString &text);
// One request per entered item still in stock with a quantity above 0, sharing `at`.
std::vector<InventoryRequest> buildRequests(const EnteredQuantities &entered, const InventoryItems &items,
                                            const QString &requestedBy, const DateTime &at,
                                            const std::function<QString()> &newId);

}  // namespace features::inventory

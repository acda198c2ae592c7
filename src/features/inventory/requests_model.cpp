/*
 * Turns stock requests into what the pages show, and typed quantities into new requests, working
 * on plain values without storage or cloud. The status text steers the first half: exactly
 * "pending" sorts first, can be answered and enters the purchase list. In the second half, typed
 * text passes through enterQuantity() into a list kept by the caller, from which buildRequests()
 * later makes the requests.
 */
#include "features/inventory/requests_model.h"

#include "core/printer/ticket_dates.h"
#include "core/region/figure_bounds.h"
#include "core/utils/text_hash.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/item_history_model.h"

#include <QHash>

#include <algorithm>

namespace features::inventory {

namespace {

bool isPending(const InventoryRequest &request) {
    return request.status == QLatin1String("pending");
}

}  // namespace

// Requests with the same status group and time keep their incoming order. The list is a copy, so
// the caller's own order stays as it was.
InventoryRequests sortedRequests(InventoryRequests requests) {
    std::stable_sort(requests.begin(), requests.end(), [](const InventoryRequest &a, const InventoryRequest &b) {
        if (isPending(a) != isPending(b)) return isPending(a);
        return a.createdAt.isAfter(b.createdAt);
    });
    return requests;
}

RequestCard requestCard(const InventoryRequest &request) {
    RequestCard card;
    card.title = request.itemName + QStringLiteral("  ·  ") + qtyStr(request.qty) + QLatin1Char(' ') + request.unit;
    const QString by = request.requestedBy.isEmpty() ? QStringLiteral("Kitchen") : request.requestedBy;
    card.byLine = QStringLiteral("By ") + by + QStringLiteral("  ·  ") + shortDateTime(request.createdAt.toLocal());
    // A status that is none of the three known ones also gets the PENDING badge, but it is not
    // answerable: "on hold" reads PENDING and offers no Reject or Fulfil.
    if (request.status == QLatin1String("fulfilled"))
        card.badge = QStringLiteral("FULFILLED");
    else if (request.status == QLatin1String("rejected"))
        card.badge = QStringLiteral("REJECTED");
    else
        card.badge = QStringLiteral("PENDING");
    card.answerable = isPending(request);
    return card;
}

PurchaseRows pendingPurchaseList(const InventoryRequests &requests) {
    struct Group {
        QString name;
        QString unit;
        double qty = 0;
    };
    std::vector<Group> groups;
    utils::TextMap<size_t> byKey;
    for (const InventoryRequest &request : requests) {
        if (!isPending(request)) continue;
        // The unit is part of the key, because amounts in different units cannot be added: Tomato
        // 2 kg and 1.5 kg become 3.5 kg, while Tomato 12 pcs keeps a row of its own.
        const QString key = request.itemName + QLatin1Char('|') + request.unit;
        utils::rowFor(groups, byKey, key, [&] { return Group{request.itemName, request.unit, 0}; }).qty += request.qty;
    }
    // Being stable, the sort leaves one name in two units in the order the groups were made.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return a.name.toLower() < b.name.toLower(); });
    PurchaseRows rows;
    for (const Group &g : groups) rows.append(QPair<QString, QString>(g.name, qtyStr(g.qty) + QLatin1Char(' ') + g.unit));
    return rows;
}

QString pendingListTitle(const DateTime &today) {
    return QStringLiteral("Pending — ") + ticket_dates::format(today, QStringLiteral("d MMM yyyy"));
}

QString fulfilNote(const InventoryRequest &request) {
    return QStringLiteral("Kitchen request · ") + request.requestedBy;
}

void enterQuantity(EnteredQuantities &entered, const QString &itemId, const QString &text) {
    // Empty or unreadable text counts as 0 and so takes the branch that removes the entry.
    const double quantity = parseDecimal(text).value_or(0);
    auto found = std::find_if(entered.begin(), entered.end(), [&](const auto &e) { return e.first == itemId; });
    // A new quantity overwrites the old one in place, so the item keeps its position. One beyond
    // the bound clears the entry instead of being capped, so the earlier number does not linger.
    if (quantity > 0 && bounds::isQuantityWithin(quantity)) {
        if (found == entered.end())
            entered.emplace_back(itemId, quantity);
        else
            found->second = quantity;
    } else if (found != entered.end()) {
        entered.erase(found);
    }
}

std::vector<InventoryRequest> buildRequests(const EnteredQuantities &entered, const InventoryItems &items,
                                            const QString &requestedBy, const DateTime &at,
                                            const std::function<QString()> &newId) {
    QHash<QString, InventoryRepository::ItemPtr> byId;
    for (const auto &item : items) byId.insert(item->id, item);
    std::vector<InventoryRequest> requests;
    for (const auto &[itemId, quantity] : entered) {
        const auto item = byId.value(itemId);
        // An item deleted since it was entered yields a null pointer and is skipped. Written as
        // !(quantity > 0), the test also drops a NaN. Ids are drawn after this check, so skipped
        // entries use none up.
        if (!item || !(quantity > 0)) continue;
        InventoryRequest request;
        request.id = newId();
        request.itemId = item->id;
        // Name and unit are copied from the stock as it is now, so the request can be shown
        // without looking the item up.
        request.itemName = item->name;
        request.unit = item->unit;
        request.qty = quantity;
        request.requestedBy = requestedBy;
        request.status = QStringLiteral("pending");
        request.createdAt = at;
        requests.push_back(std::move(request));
    }
    return requests;
}

}  // namespace features::inventory

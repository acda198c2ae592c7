#pragma once

// What the edit order sheet decides without widgets: the draft's rules, the menu it offers, the
// change against the order as it was opened, the refusals and the revision of a cash-on-delivery
// bill.

#include "models/bill.h"
#include "models/menu.h"
#include "models/waiter_order.h"

#include <QString>

#include <optional>
#include <vector>

struct RestaurantSettings;

namespace features::cashier {

using Lines = std::vector<WaiterOrderItem>;

// ---- the draft -------------------------------------------------------------------------------
// A tap on a menu item: one more of a plain line of the same item and variation, else a new line.
void addToDraft(Lines &draft, const MenuItem &item, const std::optional<QString> &variation, bool parcel,
                const std::optional<QString> &channel, const std::vector<Category> &categories,
                const std::vector<MenuItem> &menu);
void stepUp(Lines &draft, int index);
void stepDown(Lines &draft, int index);  // at quantity 1 the line goes
void removeLine(Lines &draft, int index);
double draftSubtotal(const Lines &draft);

// Sellable items of the chosen category whose name holds the search, by sortOrder.
std::vector<MenuItem> menuOffered(const std::vector<MenuItem> &menu, const std::optional<QString> &category,
                                  const QString &search);
std::vector<Category> categoryChips(const std::vector<Category> &categories);  // active, by sortOrder
// "<price>" or "from <price>" for an item with variations.
QString tilePrice(const MenuItem &item, const std::optional<QString> &channel, bool parcel);

// ---- the change ------------------------------------------------------------------------------
struct LineDiff {
    Lines removed;
    Lines added;
    bool empty() const { return removed.empty() && added.empty(); }
};
// Per line key: quantities of the order as opened against the draft; the last line carrying a
// key (draft after snapshot) stands for it.
LineDiff lineDiff(const Lines &snapshot, const Lines &draft);
// "Remove 1x Tea from #0042?" for one line, else "Remove 3 items from #0042?".
QString removalSubject(const Lines &removed, const QString &orderNumber);

// ---- refusals --------------------------------------------------------------------------------
inline const QString kNoItems = QStringLiteral("Order has no items — use Cancel instead");
inline const QString kChangedElsewhere = QStringLiteral("Order changed on another device — reopen to edit");
// The live copy's refusal: cooking started, or a rider assigned.
QString liveRefusal(const WaiterOrder &live);
// Only an own delivery billed cash on delivery and not yet with a rider may have its bill revised.
bool mayReviseBill(const Bill *bill, const WaiterOrder &order);
QString settledBillRefusal(const QString &billNumber);
// The stored order at the moment of the write: refused when no longer editable, billed (other
// than a revisable bill) or changed since the sheet opened.
QString storedRefusal(const WaiterOrder &stored, const WaiterOrder &snapshot, bool revisableBill);

// ---- the bill revision -----------------------------------------------------------------------
// The bill with the draft's lines, the discount cut to the new subtotal and the totals again.
Bill revisedBill(Bill bill, const Lines &draft, const RestaurantSettings &settings);
// Whether the total moved enough to leave an audit record.
bool totalMoved(double oldTotal, double newTotal);
QString revisionReason(double oldTotal, double newTotal);

// ---- telling the kitchen ---------------------------------------------------------------------
enum class Slip { sent, noPrinter, nothingToTell };
QString slipMessage(Slip slip);
QString slipFailedMessage(const QString &orderNumber);

}  // namespace features::cashier

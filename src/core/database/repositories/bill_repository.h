#pragma once

#include "core/utils/date_time.h"
#include "core/utils/result.h"
#include "models/bill.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct RestaurantSettings;

// Cancels the kitchen order document of a voided bill (the order service's cancel, handed in
// by whoever voids): order id, who cancels, why.
using KitchenOrderCancel =
    std::function<QCoro::Task<utils::Result<>>(QString orderId, QString cancelledBy, QString reason)>;

// What the repair of duplicate numbers needs of the bill-number series; the device's own is
// `deviceBillNumbering()` of core/billing.
struct BillNumbering {
    // The series marker this device mints ("W", "C2", ...) for a restaurant with billing counters on.
    std::function<QString(const RestaurantSettings &)> activeSeriesMarker;
    // The series marker a stored bill number carries: "", "W", "C<d>", or "?" when unreadable.
    std::function<QString(const QString &billNumber, const QString &billPrefix)> markerOfBillNumber;
    // The next number of this device's series, formatted, from the allocator's one chain.
    std::function<QCoro::Task<QString>()> nextBillNumber;
};

struct VoidOptions {
    // Also cancel the bill's kitchen order document, through `cancelOrder`.
    bool cascadeToOrder = true;
    // Decided by a background sync, not a person: a collected sale is then never voided.
    bool automatic = false;
    KitchenOrderCancel cancelOrder{};
};

// The one access path to the device's bills: the box "bills", every bill under its id.
// Holds no state of its own (the bills and their index belong to the box); make one wherever it
// is needed. Bills handed out are the stored instances; the box decodes each when first read, so
// a question about a day reads that day's bills and no others.
// A bill is live when not voided; "first" means first in the box's key order; lists are newest
// first (by dateTime, descending). Days run from local midnight for 24 hours.
class BillRepository {
public:
    using BillPtr = std::shared_ptr<Bill>;
    using Bills = std::vector<BillPtr>;

    virtual ~BillRepository() = default;

    // Completes once the start's preparation of the bill index is through (at once when none is
    // under way): a background pass of the start waits for it before its first question, so the
    // index is not built a second time on the UI thread.
    static QCoro::Task<> afterIndexPreparation();

    // ---- writing ---------------------------------------------------------------------------
    // Puts the bill under its id; completes when stored. No cloud push: the caller pushes.
    QCoro::Task<> save(BillPtr bill) const;
    QCoro::Task<> save(Bill bill) const;
    // Voids a live bill: stores it, starts its push and, when asked, the cancel of its kitchen order.
    // Nothing happens for an unknown or already voided bill, or an automatic void of a collected one.
    QCoro::Task<> voidBill(QString id, QString cancelledBy, QString cancelReason, VoidOptions options = {}) const;
    // Tells the numbering to read the issued numbers again, then empties the bills box.
    QCoro::Task<> clearAll() const;
    // Voids later duplicate delivery bills of one kitchen order and renumbers later bills that
    // share a number, minting through `numbering`; the number of bills changed.
    QCoro::Task<int> repairBillData(BillNumbering numbering) const;

    // ---- lookups ---------------------------------------------------------------------------
    BillPtr getById(const QString &id) const;
    // None for an empty number; voided bills only with `includeVoided`.
    BillPtr getByBillNumber(const QString &number, bool includeVoided = false) const;
    Bills getPendingBills() const;
    // The bills of these shifts (by session id), voided ones too, in the box's key order.
    Bills getBySessions(const QStringList &sessionIds) const;
    BillPtr getByKitchenOrderId(const QString &orderId) const;
    // Of the first bill of the order, live or not; empty when none.
    QString billNumberForKitchenOrder(const QString &orderId) const;
    bool hasAnyBillForKitchenOrder(const QString &orderId) const;
    // The ids of those of `orders` that have any bill.
    QSet<QString> kitchenOrderIdsWithAnyBill(const std::vector<WaiterOrder> &orders) const;
    // The number of the first bill of each of these kitchen orders that has a bill.
    QHash<QString, QString> billNumberByKitchenOrderId(const QSet<QString> &orderIds) const;
    // Reads every bill that is some order's first live bill: for a few orders, getByKitchenOrderId.
    QHash<QString, BillPtr> liveBillByKitchenOrderId() const;
    // The first live bill of the channel and calendar day whose partner reference matches,
    // both trimmed and lower-cased; none for a blank reference.
    BillPtr findByAggregatorRef(const QString &channel, const QString &ref, const DateTime &day) const;

    // ---- lists by time ---------------------------------------------------------------------
    Bills getByDate(const DateTime &day) const;
    // From midnight of `from`'s day to the midnight after `to`'s day.
    virtual Bills getByDateRange(const DateTime &from, const DateTime &to) const;
    // After `from` (exclusive), not after `to` (inclusive).
    Bills getBetween(const DateTime &from, const DateTime &to) const;
    // Voided bills of the day range, by void time (else bill time) descending.
    virtual Bills getCancelled(const DateTime &from, const DateTime &to) const;
    // Bills of other days voided within the day range, by void time descending.
    virtual Bills getVoidedLate(const DateTime &from, const DateTime &to) const;

    // ---- statistics ------------------------------------------------------------------------
    // The sum of the totals of the day's live bills.
    double getTotalSales(const DateTime &day) const;
};

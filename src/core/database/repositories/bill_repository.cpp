/*
 * Stores, voids, repairs and looks up the bills of one box, finding them through an index that
 * follows that box. Lookups ask the index for candidates and often test the bill's own fields
 * again, because a bill handed out is the stored object and may have changed since its put.
 * Voiding and renumbering change that shared object, save it, and restore the old values if the
 * save throws; cloud pushes start only after the save. The repair voids duplicate deliveries
 * before it renumbers, so a bill it has just voided keeps its number.
 */
#include "core/database/repositories/bill_repository.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "core/database/repositories/dated_queries.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/text_hash.h"

#include <algorithm>
#include <stdexcept>

namespace {

using BillPtr = BillRepository::BillPtr;
using Bills = BillRepository::Bills;
using dated_queries::midnightOf;

// The LL keeps the product in 64 bits: 86,400,000,000 would overflow a 32-bit int.
constexpr int64_t kDayMicros = 24LL * 60 * 60 * 1000 * 1000;

box::TypedBox<Bill> &billsBox() {
    return DatabaseService::billsBox();
}
// Fetched anew at each use, so no coroutine here carries an index reference across a co_await.
const BillIndex &index() {
    return BillIndex::of(billsBox());
}

// The midnight after `day`'s calendar day.
DateTime midnightAfter(const DateTime &day) {
    // Built from calendar fields instead of adding 24 hours, so a day with a clock change still
    // ends at midnight. On the 31st of January this passes day 32 and counts on DateTime::local to
    // roll over to the 1st of February.
    return DateTime::local(day.year(), day.month(), day.day() + 1);
}

int64_t microsOf(const DateTime &at) {
    return at.microsecondsSinceEpoch();
}

bool sameCalendarDay(const DateTime &a, const DateTime &b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// Folds "no value" and "empty text" into one case, so callers need a single isEmpty() test.
QString textOf(const std::optional<QString> &value) {
    return value.value_or(QString());
}

// Newest first; bills of one instant keep their order.
void sortNewestFirst(Bills &bills, int64_t (*timeOf)(const Bill &)) {
    std::stable_sort(bills.begin(), bills.end(),
                     [timeOf](const BillPtr &a, const BillPtr &b) { return timeOf(*a) > timeOf(*b); });
}
int64_t billTime(const Bill &bill) {
    return microsOf(bill.dateTime);
}
int64_t voidTime(const Bill &bill) {
    return microsOf(bill.cancelledAt.value_or(bill.dateTime));
}

// The live (or, with `voided`, the voided) bills of [from, to), newest first.
Bills inWindow(int64_t fromMicros, int64_t toMicros, bool voided) {
    // The index must hand out the window in ascending time, since reversing it is all that makes
    // the result newest first.
    Bills out = index().between(fromMicros, toMicros, voided);
    std::reverse(out.begin(), out.end());
    return out;
}

// A sale counts as collected unless nothing was taken yet: blank, "Pending" or "COD".
bool isCollected(const Bill &bill) {
    // Apart from the trimming the match is exact: " COD " is uncollected, while "cod" counts as
    // collected.
    const QString method = bill.paymentMethod.trimmed();
    return !(method.isEmpty() || method == QLatin1String("Pending") || method == QLatin1String("COD"));
}

// The bills of each key in order of first appearance, each group in the box's key order. Only
// `candidates` (in key order) can share a key: the bills the index finds sharing one.
template <typename KeyOf>
std::vector<Bills> groupsOf(const Bills &candidates, KeyOf keyOf) {
    std::vector<Bills> groups;
    // Maps a key to its position in `groups`. Bills with keys A, B, none, A give two groups: the
    // first and fourth bill, then the second; the bill without a key is dropped.
    utils::TextMap<std::size_t> at;
    for (const BillPtr &bill : candidates) {
        const std::optional<QString> key = keyOf(*bill);
        if (key) utils::rowFor(groups, at, *key, [] { return Bills(); }).push_back(bill);
    }
    return groups;
}

// Puts the bill that repairBillData keeps at position 0. Among bills of the same instant that is
// the one first in key order, because the sort is stable.
void sortOldestFirst(Bills &bills) {
    std::stable_sort(bills.begin(), bills.end(),
                     [](const BillPtr &a, const BillPtr &b) { return billTime(*a) < billTime(*b); });
}

// Hooks are checked where they are needed, not up front: a repair that finds nothing to renumber
// never asks for nextBillNumber, and one that throws here has already stored its delivery voids.
template <typename Hook>
const Hook &required(const Hook &hook, const char *what) {
    if (!hook) throw std::logic_error(std::string("The bill-number series is not wired: ") + what);
    return hook;
}

}  // namespace

// ---- writing --------------------------------------------------------------------------------

QCoro::Task<> BillRepository::save(BillPtr bill) const {
    // Inside a coroutine the throw is kept in the task and reaches the caller when it awaits.
    if (!bill) throw std::invalid_argument("There is no bill to save");
    // The index follows the box: it takes the change at the put.
    box::Key key(bill->id);
    // The key has its own statement above because this call moves the bill away, and the order in
    // which arguments are evaluated is not fixed.
    auto written = billsBox().put(std::move(key), std::move(bill));
    co_await written;
}

// Stores a new object built from the value, not an instance that readers may already hold; to
// change a bill they share, pass its pointer to the other overload.
QCoro::Task<> BillRepository::save(Bill bill) const {
    auto saved = save(std::make_shared<Bill>(std::move(bill)));
    co_await saved;
}

// The strings come by value because they are used again after the co_await, when a caller's own
// copies may be gone.
QCoro::Task<> BillRepository::voidBill(QString id, QString cancelledBy, QString cancelReason,
                                       VoidOptions options) const {
    BillPtr bill = getById(id);
    // A second void therefore leaves the first one's person, reason and time as they were.
    if (!bill || bill->isCancelled) co_return;
    // With `automatic` set, a "UPI" bill is refused while a "COD" or blank one goes on to be
    // voided. A void decided by a person skips this test.
    if (options.automatic && isCollected(*bill)) {
        logLine(QStringLiteral("[voidBill] REFUSED automatic void of %1 — paid by %2. A collected sale is reversed at "
                               "the counter with a refund, never by a cancelled kitchen order.")
                    .arg(bill->billNumber, bill->paymentMethod));
        co_return;
    }
    // Copied before the first field changes; the catch block below needs the old values.
    const Bill before = *bill;
    // From here until the save ends, readers holding this bill already see it as voided.
    bill->isCancelled = true;
    bill->cancelReason = cancelReason;
    bill->cancelledBy = cancelledBy;
    bill->cancelledAt = DateTime::now();
    try {
        auto saved = save(bill);
        co_await saved;
    } catch (...) {
        // The stored instance is shared with every reader: it must not show a void the box lacks.
        bill->isCancelled = before.isCancelled;
        // Just the void's fields are put back, not the whole copy, which would also undo any other
        // change made to the bill during the wait.
        bill->cancelReason = before.cancelReason;
        bill->cancelledBy = before.cancelledBy;
        bill->cancelledAt = before.cancelledAt;
        throw;
    }
    // Not awaited: the void stands once it is stored, however the push turns out.
    async::fireAndForget(FirebaseService::syncBill(*bill), QStringLiteral("voidBill"));
    const QString orderId = textOf(bill->kitchenOrderId);
    if (!options.cascadeToOrder || orderId.isEmpty()) co_return;
    // By now the void is stored, so a missing cancel hook is logged instead of thrown.
    if (options.cancelOrder) {
        async::fireAndForget(options.cancelOrder(orderId, cancelledBy, cancelReason), QStringLiteral("voidBill"));
    } else {
        logLine(QStringLiteral("[voidBill] kitchen order %1 of %2 not cancelled: no order service")
                    .arg(orderId, bill->billNumber));
    }
}

QCoro::Task<> BillRepository::afterIndexPreparation() {
    return BillIndex::afterPreparation();
}

QCoro::Task<> BillRepository::clearAll() const {
    DatabaseService::forgetIssuedNumbers();
    auto cleared = billsBox().clear();
    co_await cleared;
}

QCoro::Task<int> BillRepository::repairBillData(BillNumbering numbering) const {
    int changed = 0;

    // Two devices billed one delivery order: the oldest bill stays.
    std::vector<Bills> deliveries = groupsOf(index().sharingKitchenOrder(), [](const Bill &b) -> std::optional<QString> {
        // Voided bills are left out, so the bill that survives is a live one, and a live bill
        // whose duplicates are already voided forms a group of one and is not touched.
        const QString orderId = textOf(b.kitchenOrderId);
        if (b.isCancelled || b.orderType != QLatin1String("Delivery") || orderId.isEmpty()) return std::nullopt;
        return orderId;
    });
    for (Bills &group : deliveries) {
        if (group.size() < 2) continue;
        sortOldestFirst(group);
        for (std::size_t i = 1; i < group.size(); ++i) {
            // The surviving bill belongs to the same kitchen order, so the cancel must not
            // cascade. `automatic` stays false, so a duplicate that was already paid is voided as
            // well.
            auto voided =
                voidBill(group[i]->id, QStringLiteral("System"), QStringLiteral("Duplicate bill (auto-repair)"),
                         VoidOptions{.cascadeToOrder = false});
            co_await voided;
            ++changed;
        }
    }

    // One number on several bills: the oldest keeps it, later live ones get a new number.
    std::vector<Bills> numbers = groupsOf(index().sharingBillNumber(), [](const Bill &b) -> std::optional<QString> {
        // Voided bills stay in these groups, unlike the deliveries above: a voided bill goes on
        // holding its number, and if it is the oldest, the later live ones must give way.
        if (b.billNumber.isEmpty()) return std::nullopt;
        return b.billNumber;
    });
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    std::optional<QString> ownMarker;
    // With fewer than two counters the marker stays unset, and the series check below is skipped
    // for every bill.
    if (settings->billingCounters >= 2) {
        ownMarker = required(numbering.activeSeriesMarker, "activeSeriesMarker")(*settings);
    }
    for (Bills &group : numbers) {
        if (group.size() < 2) continue;
        sortOldestFirst(group);
        // For bills A, B and C sharing a number, oldest first and B voided, A keeps it, B is
        // passed over and C is renumbered, which adds 1 to `changed`.
        for (std::size_t i = 1; i < group.size(); ++i) {
            const BillPtr &bill = group[i];
            if (bill->isCancelled) continue;
            if (ownMarker) {
                const QString marker =
                    required(numbering.markerOfBillNumber, "markerOfBillNumber")(bill->billNumber, settings->billPrefix);
                // If this device mints "W", a duplicate marked "C2" or "" is left for its own
                // series, so two devices do not both renumber it. An unreadable "?" belongs to no
                // known series and is renumbered here.
                if (marker != QLatin1String("?") && marker != *ownMarker) {
                    logLine(
                        QStringLiteral("[repairBillData] left %1 alone — issued by series \"%2\", this device mints "
                                       "\"%3\". That series repairs its own numbers.")
                            .arg(bill->billNumber, marker, *ownMarker));
                    continue;
                }
            }
            // Drawn before the bill is touched: if minting throws, the bill keeps its number and
            // the repair stops, with the earlier changes already stored.
            auto minted = required(numbering.nextBillNumber, "nextBillNumber")();
            const QString stored = bill->billNumber;
            bill->billNumber = co_await minted;
            try {
                auto saved = save(bill);
                co_await saved;
            } catch (...) {
                // Every reader holds this instance: it keeps the number the box holds.
                bill->billNumber = stored;
                throw;
            }
            // The new number is already stored, so a failed push is logged and the repair carries
            // on with the next bill.
            try {
                auto pushed = FirebaseService::syncBill(*bill);
                co_await pushed;
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[repairBillData] push of %1 failed: %2")
                            .arg(bill->billNumber, QString::fromUtf8(e.what())));
            }
            ++changed;
        }
    }
    co_return changed;
}

// ---- lookups --------------------------------------------------------------------------------

BillPtr BillRepository::getById(const QString &id) const {
    return billsBox().get(box::Key(id), nullptr);
}

BillPtr BillRepository::getByBillNumber(const QString &number, bool includeVoided) const {
    if (number.isEmpty()) return nullptr;
    for (const BillPtr &bill : index().withBillNumber(number)) {
        // The index knows the number as of the last put. During a renumbering the object already
        // carries the new number while its save is still under way, so the present value decides.
        if (bill->billNumber == number && (includeVoided || !bill->isCancelled)) return bill;
    }
    return nullptr;
}

Bills BillRepository::getBySessions(const QStringList &sessionIds) const {
    Bills out = index().withSessions(sessionIds);
    // What a bill holds now, should it have changed in memory since its put.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const BillPtr &bill) { return !bill->sessionId || !sessionIds.contains(*bill->sessionId); }),
              out.end());
    return out;
}

Bills BillRepository::getPendingBills() const {
    Bills out;
    for (const BillPtr &bill : index().pending()) {
        // Narrower than isCollected: blank and "COD" bills are uncollected there but are not
        // listed here.
        if (!bill->isCancelled && bill->paymentMethod == QLatin1String("Pending")) out.push_back(bill);
    }
    sortNewestFirst(out, billTime);
    return out;
}

BillPtr BillRepository::getByKitchenOrderId(const QString &orderId) const {
    for (const BillPtr &bill : index().withKitchenOrder(orderId)) {
        // An unset kitchenOrderId equals no string, not even an empty one, so bills without an
        // order never match.
        if (!bill->isCancelled && bill->kitchenOrderId == orderId) return bill;
    }
    return nullptr;
}

// Differs from getByKitchenOrderId when the first bill was voided and a second one made: this
// returns the voided bill's number, that one the live bill.
QString BillRepository::billNumberForKitchenOrder(const QString &orderId) const {
    for (const BillPtr &bill : index().withKitchenOrder(orderId)) {
        if (bill->kitchenOrderId == orderId) return bill->billNumber;
    }
    return {};
}

bool BillRepository::hasAnyBillForKitchenOrder(const QString &orderId) const {
    const Bills bills = index().withKitchenOrder(orderId);
    return std::any_of(bills.begin(), bills.end(), [&](const BillPtr &bill) { return bill->kitchenOrderId == orderId; });
}

QSet<QString> BillRepository::kitchenOrderIdsWithAnyBill(const std::vector<WaiterOrder> &orders) const {
    // Answers from the index alone, without comparing the bills' present fields as
    // hasAnyBillForKitchenOrder does.
    const BillIndex &bills = index();
    QSet<QString> billed;
    for (const WaiterOrder &order : orders)
        if (bills.hasKitchenOrder(order.id)) billed.insert(order.id);
    return billed;
}

QHash<QString, QString> BillRepository::billNumberByKitchenOrderId(const QSet<QString> &orderIds) const {
    return index().billNumbersOfKitchenOrders(orderIds);
}

QHash<QString, BillPtr> BillRepository::liveBillByKitchenOrderId() const {
    return index().liveBillByKitchenOrder();
}

BillPtr BillRepository::findByAggregatorRef(const QString &channel, const QString &ref, const DateTime &day) const {
    const QString wanted = ref.trimmed().toLower();
    // Without this, a blank reference would equal that of a bill which has none.
    if (wanted.isEmpty()) return nullptr;
    for (const BillPtr &bill : index().withPartnerRef(wanted)) {
        const Bill &b = *bill;
        if (b.isCancelled || b.channel != channel) continue;
        // The same reference on a bill of another day is passed over, so the day is part of the
        // match.
        if (textOf(b.aggregatorRef).trimmed().toLower() == wanted && sameCalendarDay(b.dateTime, day)) return bill;
    }
    return nullptr;
}

// ---- lists by time --------------------------------------------------------------------------

Bills BillRepository::getByDate(const DateTime &day) const {
    const int64_t start = microsOf(midnightOf(day));
    return inWindow(start, start + kDayMicros, false);
}

Bills BillRepository::getByDateRange(const DateTime &from, const DateTime &to) const {
    // Both days count in full: the 5th to the 5th runs from midnight of the 5th up to, but not
    // including, midnight of the 6th.
    return inWindow(microsOf(midnightOf(from)), microsOf(midnightAfter(to)), false);
}

Bills BillRepository::getBetween(const DateTime &from, const DateTime &to) const {
    // inWindow includes its start and excludes its end; adding one microsecond to both turns that
    // around. From 100 to 200 becomes 101 up to 201: a bill at 100 is out, one at 200 is in, and
    // two adjoining periods never count a bill twice.
    return inWindow(microsOf(from) + 1, microsOf(to) + 1, false);
}

Bills BillRepository::getCancelled(const DateTime &from, const DateTime &to) const {
    Bills out = inWindow(microsOf(midnightOf(from)), microsOf(midnightAfter(to)), true);
    // inWindow ordered by bill time, so the list is sorted again by void time.
    sortNewestFirst(out, voidTime);
    return out;
}

Bills BillRepository::getVoidedLate(const DateTime &from, const DateTime &to) const {
    const int64_t start = microsOf(midnightOf(from));
    const int64_t end = microsOf(midnightAfter(to));
    const auto inRange = [&](const DateTime &at) { return microsOf(at) >= start && microsOf(at) < end; };
    Bills out;
    for (const BillPtr &bill : index().voided()) {
        // Asked for the 5th, a bill of the 3rd voided on the 5th is listed, while one both made
        // and voided on the 5th is not. A bill with no void time is left out, as there is nothing
        // to place it by.
        if (bill->isCancelled && bill->cancelledAt && inRange(*bill->cancelledAt) && !inRange(bill->dateTime)) {
            out.push_back(bill);
        }
    }
    sortNewestFirst(out, voidTime);
    return out;
}

// ---- statistics -----------------------------------------------------------------------------

double BillRepository::getTotalSales(const DateTime &day) const {
    double total = 0;
    // Payment is not looked at, so bills still pending are part of the sum.
    for (const BillPtr &bill : getByDate(day)) total += bill->total;
    return total;
}

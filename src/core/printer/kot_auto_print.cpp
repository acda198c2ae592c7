/*
 * Decides, for each delivered list of orders, which kitchen tickets this device prints. onList()
 * runs the device-wide checks, then consider() holds a new order for a claim delay and for its
 * number before claimAndPrint() asks for the claim and prints in the background. Held orders come
 * back through a single retry timer that replays the last list. Handled ids and hold times belong
 * to one printer object, while the claim sets are shared by the whole process. setWriter() has to
 * run before claimKotFor(), or the claim stays in this process.
 */
#include "core/printer/kot_auto_print.h"

#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

namespace {

struct ProcessClaims {
    QSet<QString> printedLocally;
    QSet<QString> printedByListener;
    // Start of the wait for an order number, by order id. It is kept per process, so a new
    // KotAutoPrinter continues a running wait instead of starting it over.
    QHash<QString, int64_t> numberWaitStartedAt;
};

ProcessClaims &claims() {
    static ProcessClaims c;
    return c;
}

int64_t nowMs() { return Clock::instance().elapsedMs(); }

QString shortNumber(const WaiterOrder &order) {
    const QString number = order.orderNumber.value_or(QString());
    if (!number.isEmpty()) return number;
    // For the log only: "order-ab3f" gives "AB3F", while an id of four characters or fewer is kept
    // as it is.
    return order.id.size() <= 4 ? order.id : order.id.right(4).toUpper();
}

}  // namespace

namespace kot_claims {
void markLocal(const QString &id) { claims().printedLocally.insert(id); }
void unmarkLocal(const QString &id) { claims().printedLocally.remove(id); }
bool isLocal(const QString &id) { return claims().printedLocally.contains(id); }
bool claimedByListener(const QString &id) { return claims().printedByListener.contains(id); }
bool alreadyClaimed(const QString &id) { return isLocal(id) || claimedByListener(id); }
void resetForTests() { claims() = ProcessClaims{}; }

namespace {
Writer &writer() {
    static Writer w;
    return w;
}
QString myId() { return writer().deviceId ? writer().deviceId() : QString(); }
}  // namespace

void setWriter(Writer w) { writer() = std::move(w); }

void claimKotFor(const QString &orderId) {
    // Marked before the write starts, so a list that arrives meanwhile already finds the order
    // local and consider() passes it by.
    markLocal(orderId);
    if (writer().claim) writer().claim(orderId, myId());
}

void unclaimKotFor(const QString &orderId) {
    unmarkLocal(orderId);
    if (writer().release) writer().release(orderId, myId());
}
}  // namespace kot_claims

// Spreads devices over 250 to 1449 ms so that they seldom claim at the same moment. The mask keeps
// the hash non-negative and the product far from overflow. For "AB": 65 * 31 + 66 = 2081, modulo
// 1200 is 881, so the delay is 1131 ms.
int64_t claimJitterMs(const QString &deviceId) {
    if (deviceId.isEmpty()) return 250;
    int64_t h = 0;
    for (const QChar c : deviceId) h = (h * 31 + c.unicode()) & 2147483647;
    return 250 + h % 1200;
}

bool deviceMayAutoPrintKot(const QString &shopDeviceId, bool autoPrintHere, const std::optional<QString> &role,
                           const QString &myDeviceId, bool usesNetworkPrinter) {
    if (!autoPrintHere) {
        logLine(QStringLiteral("[KOT] skip: auto-print is off for THIS device"));
        return false;
    }
    // Both ids must be known for this to refuse: a shop that names no device, or an own id not yet
    // resolved, passes on to the next check.
    if (!shopDeviceId.isEmpty() && !myDeviceId.isEmpty() && shopDeviceId != myDeviceId) {
        logLine(QStringLiteral("[KOT] skip: another device is the shop's KOT printer"));
        return false;
    }
    if (!usesNetworkPrinter) return true;
    // The role counts only for a network printer, which several devices can reach. With nobody
    // signed in there is no role and the device may print.
    if (role && (*role == QLatin1String("waiter") || *role == QLatin1String("delivery"))) {
        logLine(QStringLiteral("[KOT] skip: shared network printer on a %1 device — the counter prints it").arg(*role));
        return false;
    }
    return true;
}

void KotAutoPrinter::notify(const QString &text, bool error, bool hasNew) {
    if (hasNew && env_.show) env_.show(text, error);
}

KotAutoPrinter::~KotAutoPrinter() {
    *alive_ = false;
    if (retryTimer_) Clock::instance().cancel(retryTimer_);
}

void KotAutoPrinter::retryAfter(int64_t delayMs) {
    if (retryTimer_) Clock::instance().cancel(retryTimer_);
    std::weak_ptr<bool> alive = alive_;
    // A delay of zero or less becomes 1 ms, so the replay runs from the timer and not inside the
    // onList() call that asked for it.
    retryTimer_ = Clock::instance().schedule(std::max<int64_t>(delayMs, 1), [this, alive] {
        if (alive.expired()) return;
        // Cleared first, because onList() would otherwise cancel a timer that has already fired.
        retryTimer_ = 0;
        // Copied because onList() assigns lastList_ while it still reads the list it was given.
        const std::vector<WaiterOrder> orders = lastList_;
        onList(orders);
    });
}

void KotAutoPrinter::onList(const std::vector<WaiterOrder> &orders) {
    // A new list replaces a pending retry: it is looked at now.
    if (retryTimer_) Clock::instance().cancel(std::exchange(retryTimer_, 0));
    lastList_ = orders;
    // The first list only records what is already open, so a restart does not print those orders
    // again. Printing starts with orders that first appear in a later list.
    if (!primed_) {
        for (const auto &o : orders) handled_.insert(o.id);
        primed_ = true;
        return;
    }
    const bool hasNew = std::any_of(orders.begin(), orders.end(), [this](const auto &o) { return !handled_.contains(o.id); });
    logLine(QStringLiteral("[KOT] snapshot: %1 orders, hasNew=%2").arg(orders.size()).arg(hasNew ? "true" : "false"));
    const RestaurantSettings settings = env_.settings();
    auto printer = env_.printer();
    // Used where printing is switched off or not set up: these orders count as done, so turning it
    // on later does not print the backlog.
    auto handleAll = [&] {
        for (const auto &o : orders) handled_.insert(o.id);
    };
    if (!deviceMayAutoPrintKot(env_.shopKotDeviceId(), settings.kotAutoPrintHere, env_.role(), env_.deviceId(),
                               printer && printer->usesNetworkPrinter())) {
        if (!settings.kotAutoPrintHere)
            notify(QStringLiteral("New order — \"Auto-print KOT from this device\" is OFF (Settings → Printer)."), true,
                   hasNew);
        handleAll();
        return;
    }
    if (!printer || !printer->canPrint()) {
        // No printer was ever set up here, so the orders are dropped without a message. With a
        // saved printer that is merely disconnected they stay unhandled, and a later list prints
        // them once it is back.
        if (settings.printerAddress.value_or(QString()).isEmpty() && settings.kotPrinters.empty()) {
            handleAll();
            return;
        }
        logLine(QStringLiteral("[KOT] skip: saved printer not connected on this device"));
        notify(QStringLiteral("New order — printer not connected on this device. Reconnect it (Settings → Printer)."),
               true, hasNew);
        return;
    }
    if (!settings.autoPrintKot) {
        logLine(QStringLiteral("[KOT] skip: autoPrintKot is OFF"));
        notify(QStringLiteral("New order — Auto-print KOT is OFF (Settings → Kitchen KOT)"), false, hasNew);
        handleAll();
        return;
    }
    // One timer serves all held orders: with waits of 300 and 900 ms the list is replayed after
    // 300, and that pass works out the rest again.
    std::optional<int64_t> soonest;
    for (const auto &order : orders) {
        if (const auto wait = consider(order, settings, hasNew); wait && (!soonest || *wait < *soonest)) soonest = wait;
    }
    if (soonest) retryAfter(*soonest);
}

std::optional<int64_t> KotAutoPrinter::consider(const WaiterOrder &order, const RestaurantSettings &settings,
                                                bool hasNew) {
    const QString id = order.id;
    if (handled_.contains(id) || kot_claims::isLocal(id)) return std::nullopt;
    const QString me = env_.deviceId();
    const QString holder = order.kotPrintedBy.value_or(QString()).trimmed();
    // A claim under this device's own id does not stop the ticket. An order held elsewhere is not
    // marked handled, so it is considered again if a later list shows the claim released.
    if (!holder.isEmpty() && holder != me) {
        logLine(QStringLiteral("[KOT] skip %1: printed by another device").arg(id));
        if (!warned_ && hasNew) {
            warned_ = true;
            notify(QStringLiteral("Another till prints the kitchen tickets. Set the one you want in Settings → Printer."),
                   false, hasNew);
        }
        return std::nullopt;
    }
    const int64_t now = nowMs();
    // The hold runs from the first sight of the order, not from each list. First seen at 10000
    // with a delay of 700, a list at 10200 returns 500.
    if (!holdMarks_.contains(id)) holdMarks_.insert(id, now);
    const int64_t jitter = claimJitterMs(me);
    if (now - holdMarks_.value(id) < jitter) {
        logLine(QStringLiteral("[KOT] holding %1 — letting a claim settle").arg(id));
        return holdMarks_.value(id) + jitter - now;
    }
    // With the mark gone, an order that must still wait for its number begins a new hold on the
    // next pass.
    holdMarks_.remove(id);
    auto &waits = claims().numberWaitStartedAt;
    if (!waits.contains(id)) waits.insert(id, now);
    // The wait is bounded: once kNumberWaitMs has passed, the ticket goes out without a number.
    if (order.orderNumber.value_or(QString()).trimmed().isEmpty() && now - waits.value(id) < kNumberWaitMs) {
        logLine(QStringLiteral("[KOT] holding %1 — waiting for its order number").arg(id));
        // Looked at again after its claim delay, or when the number wait runs out if sooner.
        return std::min(jitter, waits.value(id) + kNumberWaitMs - now);
    }
    waits.remove(id);

    // Both marks are set before the claim is awaited. A list that arrives in between would
    // otherwise start a second ticket for the same order.
    handled_.insert(id);
    claims().printedByListener.insert(id);
    std::optional<QString> zone;
    // A parcel at table 0 has no table and so no zone; a parcel with a table number is looked up
    // like any other order.
    if (!(order.orderType == QLatin1String("Parcel") && order.tableNumber == 0) && env_.zoneName)
        zone = env_.zoneName(order.tableNumber);
    async::fireAndForget(claimAndPrint(order, settings, zone), QStringLiteral("KOT"));
    return std::nullopt;
}

// Takes its arguments by value because it outlives the list that consider() was reading. After
// each wait it checks alive_ before touching the object, which may be gone by then.
QCoro::Task<> KotAutoPrinter::claimAndPrint(WaiterOrder order, RestaurantSettings settings,
                                            std::optional<QString> zone) {
    std::weak_ptr<bool> alive = alive_;
    const QString id = order.id;
    const QString me = env_.deviceId();
    // Only a claim the cloud confirmed prints: two tills never both print one order. The device
    // the shop names for kitchen tickets is the only one that prints, so it needs no confirmation
    // and prints while the cloud is away too.
    auto claiming = env_.claim(id, me);
    const KotClaimAnswer answer = co_await claiming;
    if (alive.expired()) co_return;
    // The check for an empty id matters: an unresolved id and a shop that names no device are both
    // "" and would compare equal.
    const bool onlyPrinter = !me.isEmpty() && env_.shopKotDeviceId() == me;
    if (answer == KotClaimAnswer::assumed && onlyPrinter)
        logLine(QStringLiteral("[KOT] claim of %1 not confirmed (offline) — printing: this is the shop's KOT device")
                    .arg(id));
    else if (answer != KotClaimAnswer::held) {
        // Taken back so that alreadyClaimed() stops reporting a ticket this device did not print.
        claims().printedByListener.remove(id);
        if (answer == KotClaimAnswer::refused) {
            logLine(QStringLiteral("[KOT] skip %1: printed by another device").arg(id));
            if (!warned_) {
                warned_ = true;
                if (env_.show)
                    env_.show(QStringLiteral(
                                  "Another till prints the kitchen tickets. Set the one you want in Settings → Printer."),
                              false);
            }
        } else {
            logLine(QStringLiteral("[KOT] claim of %1 not confirmed (offline) — looking again at a later list").arg(id));
        }
        handled_.remove(id);  // looked at again while the claim stands or the cloud is away
        co_return;
    }
    auto printer = env_.printer();
    if (!printer) co_return;
    logLine(QStringLiteral("[KOT] printing %1 (src=%2)").arg(shortNumber(order), order.waiterId));
    auto printing = printer->printKot(order, settings, zone);
    const utils::Result<KotPrint> result = co_await printing;
    // A result with a value other than printed keeps its claim, since only a failed result is
    // known to have left no paper. Both cases are reported below.
    if (alive.expired() || (result && result.value() == KotPrint::printed)) co_return;
    if (!result) {  // surely not on paper: another device or a later pass may print it
        claims().printedByListener.remove(id);
        if (env_.release) env_.release(id, me);
    }
    const QString error = printer->state().errorMessage.value_or(QStringLiteral("unknown error"));
    logLine(QStringLiteral("[KOT] FAILED %1: %2").arg(order.displayOrderNumber(), error));
    if (env_.show) env_.show(QStringLiteral("KOT print failed (%1): %2").arg(order.displayOrderNumber(), error), true);
}

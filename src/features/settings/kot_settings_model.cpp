/*
 * Builds the texts from the arguments alone and keeps nothing between calls. fromResult() turns
 * the loosely typed answer map into StaleOrderCounts, which the other functions read.
 * nothingToClearText() words a dry run that found no order to close, staleClearConfirmation() one
 * that found some. The dry run's total then goes into closingOrdersText() while the clearing runs,
 * and into clearedOrdersText() as the yardstick for what was really closed.
 */
#include "features/settings/kot_settings_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"

namespace features::settings {

namespace {

int64_t countOf(const QVariantMap &result, const char *key) {
    const QVariant value = result.value(QString::fromLatin1(key));
    return value.isValid() ? static_cast<int64_t>(value.toDouble()) : 0;
}

// Adds a plain "s" for every count but 1: "0 orders", "1 order", "2 orders". A noun with an
// irregular plural cannot go through here.
QString plural(int64_t count, const QString &noun) {
    return QStringLiteral("%1 %2%3").arg(count).arg(noun, count == 1 ? QString() : QStringLiteral("s"));
}

// Keeps zero counts out of the joined lists. The text is already built when the count is tested,
// so for 0 it is simply dropped.
void addWhenAny(QStringList &parts, int64_t count, const QString &text) {
    if (count > 0) parts << text;
}

}  // namespace

// Two keys differ from their fields: "total" fills orders and "paid" fills billed. Designated
// initialisers must keep the order in which the struct declares its fields. Nothing here checks
// that billed and unbilled add up to orders.
StaleOrderCounts StaleOrderCounts::fromResult(const QVariantMap &result) {
    return {
        .orders = countOf(result, "total"),
        .billed = countOf(result, "paid"),
        .unbilled = countOf(result, "unbilled"),
        .unbilledValue = result.value(QStringLiteral("unbilledValue")).toDouble(),
        .scanned = countOf(result, "scanned"),
        .skippedAlreadyClosed = countOf(result, "skippedAlreadyClosed"),
        .skippedHeld = countOf(result, "skippedHeld"),
        .skippedDelivery = countOf(result, "skippedDelivery"),
        .skippedAwaitingBill = countOf(result, "skippedAwaitingBill"),
        .skippedFreshSibling = countOf(result, "skippedFreshSibling"),
    };
}

// The auto-print name is the fallback, so a key that matches none of the comparisons also reads
// "Auto-print KOT". For example "splitKot" with false gives "Counter-wise KOT OFF".
QString kotSwitchToast(const QString &switchKey, bool on) {
    QString name = QStringLiteral("Auto-print KOT");
    if (switchKey == QLatin1String("splitKot")) name = QStringLiteral("Counter-wise KOT");
    if (switchKey == QLatin1String("kitchenDisplay")) name = QStringLiteral("Kitchen Display");
    if (switchKey == QLatin1String("parcelPreBill")) name = QStringLiteral("Pre-bill");
    return name + (on ? QStringLiteral(" ON") : QStringLiteral(" OFF"));
}

// With scanned 5, skippedAlreadyClosed 3 and skippedHeld 2 this reads "Nothing to clear. Checked 5
// older orders: 3 already done, 2 waiting to be paid." When all the skip counts are 0, the colon
// and the list are left out.
QString nothingToClearText(const StaleOrderCounts &c) {
    if (c.scanned == 0) return QStringLiteral("Nothing to clear — no order is older than 24 hours.");
    QStringList reasons;
    addWhenAny(reasons, c.skippedAlreadyClosed, QStringLiteral("%1 already done").arg(c.skippedAlreadyClosed));
    addWhenAny(reasons, c.skippedHeld, QStringLiteral("%1 waiting to be paid").arg(c.skippedHeld));
    addWhenAny(reasons, c.skippedDelivery, QStringLiteral("%1 out for delivery").arg(c.skippedDelivery));
    addWhenAny(reasons, c.skippedAwaitingBill, QStringLiteral("%1 waiting for a bill").arg(c.skippedAwaitingBill));
    addWhenAny(reasons, c.skippedFreshSibling, QStringLiteral("%1 on a table still in use").arg(c.skippedFreshSibling));
    QString text = QStringLiteral("Nothing to clear. Checked ") + plural(c.scanned, QStringLiteral("older order"));
    if (!reasons.isEmpty()) text += QStringLiteral(": ") + reasons.join(QStringLiteral(", "));
    return text + QLatin1Char('.');
}

StaleClearConfirmation staleClearConfirmation(const StaleOrderCounts &c, const RegionConfig &region) {
    StaleClearConfirmation q;
    q.title = QStringLiteral("Clear old kitchen orders?");
    q.lines << plural(c.orders, QStringLiteral("order")) + QStringLiteral(" older than 24 hours will be closed out.");
    if (c.billed >= 1) q.lines << QStringLiteral("• %1 already billed — their bills are NOT touched.").arg(c.billed);
    if (c.unbilled > 0) {
        const QString unbilledText = region.wholeMoney(c.unbilledValue);
        q.lines << QStringLiteral(
                       "• %1 never billed (about %2) — closed with no bill, so this will not appear in any "
                       "report.")
                       .arg(c.unbilled)
                       .arg(unbilledText);
    }
    q.lines << QStringLiteral("Their tables will show free again.");
    // Orders that are already closed are not listed here, unlike in nothingToClearText(): this
    // line names only those that stay open. With nothing kept, notCleared remains unset rather
    // than becoming an empty text.
    QStringList kept;
    addWhenAny(kept, c.skippedHeld, plural(c.skippedHeld, QStringLiteral("held parcel payment")));
    addWhenAny(kept, c.skippedDelivery, plural(c.skippedDelivery, QStringLiteral("delivery order")));
    addWhenAny(kept, c.skippedAwaitingBill, QStringLiteral("%1 waiting for a bill").arg(c.skippedAwaitingBill));
    addWhenAny(kept, c.skippedFreshSibling,
               QStringLiteral("%1 on a table that is still busy").arg(c.skippedFreshSibling));
    if (!kept.isEmpty())
        q.notCleared = QStringLiteral("Not cleared: ") + kept.join(QStringLiteral(", ")) + QLatin1Char('.');
    q.warning = QStringLiteral(
        "This cannot be undone. No bill is voided, no sale is erased, and reports and closed days do not change.");
    q.confirmLabel = QStringLiteral("Clear %1").arg(c.orders);
    return q;
}

QString closingOrdersText(int64_t total) {
    return QStringLiteral("Closing %1…").arg(fmt::counted(total, QStringLiteral("order"), QStringLiteral("orders")));
}

// Fewer closed than the dry run counted means a partial clearing: 3 against 5 reads "Closed 3 of
// 5. Tap again to finish the rest." An equal or larger number gets the plain sentence, so 7
// against 5 reads "Closed 7 old orders."
QString clearedOrdersText(int64_t closed, int64_t dryRunOrders) {
    if (closed < dryRunOrders)
        return QStringLiteral("Closed %1 of %2. Tap again to finish the rest.").arg(closed).arg(dryRunOrders);
    return QStringLiteral("Closed ") + plural(closed, QStringLiteral("old order")) + QLatin1Char('.');
}

QString couldNotClearText(const QString &error) {
    return QStringLiteral("Could not clear: ") + (error.isEmpty() ? QStringLiteral("unknown error") : error);
}

}  // namespace features::settings

/*
 * Turns order edits into the texts and sums that the audit shows, without touching widgets or the
 * database. A caller first collects the ids from auditedOrderIds(), looks up their bill numbers,
 * and passes the result through auditBillNumber() into auditRowTexts(). auditHeader() works on the
 * same edits separately and adds up the whole list.
 */
#include "features/report_screens/order_audit_model.h"

#include "core/printer/ticket_dates.h"
#include "features/report_screens/reports_screen_model.h"

#include <QStringList>

namespace features::report_screens {

namespace {
const QString kJoin = QStringLiteral("  ·  ");
}

AuditHeader auditHeader(const std::vector<OrderEdit> &edits) {
    int64_t cancelled = 0;
    int64_t removed = 0;
    AuditHeader header;
    for (const auto &edit : edits) {
        (edit.action == QLatin1String("cancelled") ? cancelled : removed) += 1;
        // The value covers removed lines and cancelled orders alike: 2 at 50 and 1 at 30 give 130.
        header.value += edit.price * double(edit.quantity);
    }
    QStringList parts;
    if (removed > 0) parts << countOf(removed, QStringLiteral("line")) + QStringLiteral(" removed");
    if (cancelled > 0) parts << countOf(cancelled, QStringLiteral("order")) + QStringLiteral(" cancelled");
    header.counts = parts.join(kJoin);
    return header;
}

AuditRowTexts auditRowTexts(const OrderEdit &edit, const QString &billNumber) {
    AuditRowTexts row;
    row.cancelled = edit.action == QLatin1String("cancelled");
    // The name goes in last, so a "%1" inside it is left as it is.
    row.text = row.cancelled ? edit.itemName : QStringLiteral("%1x %2").arg(edit.quantity).arg(edit.itemName);
    row.amount = edit.price * double(edit.quantity);
    QStringList parts;
    parts << (billNumber.isEmpty() ? QStringLiteral("Order #%1 (not billed)").arg(edit.orderNumber)
                                   : QStringLiteral("Bill ") + billNumber);
    parts << ticket_dates::format(edit.at.toLocal(), QStringLiteral("dd MMM  h:mm AP"));
    const QString by = edit.by.trimmed();
    if (!by.isEmpty()) parts << by;
    row.detail = parts.join(kJoin);
    row.reason = QStringLiteral("Reason: ") + edit.reason;
    return row;
}

QString auditBillNumber(const OrderEdit &edit, const QHash<QString, QString> &billNumberByKitchenOrderId) {
    if (!edit.billNumber.isEmpty()) return edit.billNumber;
    // An order id the hash doesn't have gives an empty string, which auditRowTexts() shows as "not
    // billed".
    return billNumberByKitchenOrderId.value(edit.orderId);
}

QSet<QString> auditedOrderIds(const std::vector<OrderEdit> &edits) {
    QSet<QString> ids;
    // Edits that carry their own number need no lookup, and the set drops repeated orders.
    for (const OrderEdit &edit : edits)
        if (edit.billNumber.isEmpty() && !edit.orderId.isEmpty()) ids.insert(edit.orderId);
    return ids;
}

}  // namespace features::report_screens

#pragma once

// What the removed-and-cancelled audit shows of the order-edit log.

#include "features/cashier/order/order_edit_log.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

class RegionConfig;

namespace features::report_screens {

using features::cashier::OrderEdit;

struct AuditHeader {
    QString counts;  // "1 line removed  ·  2 orders cancelled"
    double value = 0;
};
AuditHeader auditHeader(const std::vector<OrderEdit> &edits);

struct AuditRowTexts {
    bool cancelled = false;
    QString text;
    double amount = 0;
    QString detail;
    QString reason;
    bool operator==(const AuditRowTexts &) const = default;
};
// `billNumber` as the row shows it (may be empty).
AuditRowTexts auditRowTexts(const OrderEdit &edit, const QString &billNumber);
// The edit's own number, else that of the bill of its kitchen order, else empty.
QString auditBillNumber(const OrderEdit &edit, const QHash<QString, QString> &billNumberByKitchenOrderId);
// The kitchen orders of the edits, whose bill numbers the rows may show.
QSet<QString> auditedOrderIds(const std::vector<OrderEdit> &edits);

}  // namespace features::report_screens

#pragma once

// Bills as another till rings them and writes them to the cloud.

#include "cloud/value/timestamp.h"
#include "core/utils/date_time.h"
#include "models/bill.h"

#include <QString>
#include <QVariantMap>

namespace testing_support {

// A dining bill paid in cash and rung now, numbered as its id.
inline Bill cashDiningBill(const QString &id, double total) {
    Bill b;
    b.id = id;
    b.billNumber = id;
    b.dateTime = DateTime::now();
    b.orderType = QStringLiteral("Dining");
    b.paymentMethod = QStringLiteral("Cash");
    b.total = total;
    return b;
}

// A bill's document as a till writes it: its map, stamped as updated now.
inline QVariantMap billDocument(const Bill &bill) {
    QVariantMap doc = bill.toMap();
    doc.insert(QStringLiteral("updatedAt"), QVariant::fromValue(cloud::Timestamp::fromDateTime(DateTime::now())));
    return doc;
}

}  // namespace testing_support

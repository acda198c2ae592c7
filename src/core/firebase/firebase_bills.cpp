#include "cloud/value/field_value.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "models/bill.h"
#include "models/map_read.h"
#include "models/map_write.h"

namespace {

bool missingOrNull(const QVariantMap &data, const QString &key) {
    auto it = data.constFind(key);
    return it == data.constEnd() || it->isNull();
}

// Whole-number keys take only integers here: a floating-point 3.0 is refused, not rounded.
void requireIntegerKind(const QVariantMap &data, const QString &key, const QString &what) {
    auto it = data.constFind(key);
    if (it != data.constEnd() && it->typeId() == QMetaType::Double)
        throw MapReadError(QStringLiteral("%1: \"%2\" is not a whole number").arg(what, key).toStdString());
}

// The kinds of "items" and of the lines' whole numbers. `readEachLine` also reads every line
// (the bill's own reader does that for a dated document, so it is only asked for an undated one).
void checkLines(const QVariantMap &data, const QString &what, bool readEachLine) {
    const MapReader reader(data, what);
    for (const QVariant &line : reader.list(QStringLiteral("items"))) {
        if (line.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap map = line.toMap();
        requireIntegerKind(map, QStringLiteral("quantity"), what);
        requireIntegerKind(map, QStringLiteral("parcelQty"), what);
        if (readEachLine) BillItem::fromMap(map);
    }
}

}  // namespace

QCoro::Task<> FirebaseService::syncBill(Bill bill) {
    QVariantMap doc = bill.toMap();
    // Local wall-clock texts only: a bill read back in UTC must not mix "Z" texts into the
    // string ranges that other devices query over "dateTime".
    doc.insert(QStringLiteral("dateTime"), mapval::iso(bill.dateTime.toLocal()));
    if (bill.cancelledAt) doc.insert(QStringLiteral("cancelledAt"), mapval::iso(bill.cancelledAt->toLocal()));
    // The offset that applied at the bill's own time, also for a bill held in UTC.
    doc.insert(QStringLiteral("tzOffsetMinutes"), qlonglong(bill.dateTime.toLocal().timeZoneOffsetMinutes()));
    doc.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    doc.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
    co_await firebase::detail::pushDocument(QStringLiteral("syncBill"), QStringLiteral("bills"), bill.id,
                                            std::move(doc), true);
}

std::optional<Bill> FirebaseService::billFromCloud(const QVariantMap &data, const QString &fallbackId) {
    const QString what = QStringLiteral("bills/") + fallbackId;
    checkLines(data, what, false);
    const auto dateTime = data.constFind(QStringLiteral("dateTime"));
    if (dateTime != data.constEnd() && !dateTime->isNull() && dateTime->typeId() != QMetaType::QString)
        throw MapReadError(QStringLiteral("%1: \"dateTime\" is not a text").arg(what).toStdString());
    std::optional<Bill> bill;
    if (missingOrNull(data, QStringLiteral("orderType"))) {
        QVariantMap withDefault = data;
        withDefault.insert(QStringLiteral("orderType"), QStringLiteral("Parcel"));
        bill = Bill::fromMap(withDefault, fallbackId);
    } else {
        bill = Bill::fromMap(data, fallbackId);
    }
    if (!bill) {
        // The lines come before the date: a line of the wrong kind fails an undated document too.
        checkLines(data, what, true);
        return std::nullopt;
    }
    requireIntegerKind(data, QStringLiteral("tableNumber"), what);
    requireIntegerKind(data, QStringLiteral("seatNumber"), what);
    return bill;
}

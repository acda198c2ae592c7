#include "cloud/value/field_value.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "models/bill.h"
#include "models/map_read.h"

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

void requireIntegerKinds(const QVariantMap &data, const QString &fallbackId) {
    const QString what = QStringLiteral("bills/") + fallbackId;
    requireIntegerKind(data, QStringLiteral("tableNumber"), what);
    requireIntegerKind(data, QStringLiteral("seatNumber"), what);
    const QVariant items = data.value(QStringLiteral("items"));
    if (items.typeId() != QMetaType::QVariantList) return;
    for (const QVariant &line : items.toList()) {
        if (line.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap map = line.toMap();
        requireIntegerKind(map, QStringLiteral("quantity"), what);
        requireIntegerKind(map, QStringLiteral("parcelQty"), what);
    }
}

}  // namespace

QCoro::Task<> FirebaseService::syncBill(Bill bill) {
    QVariantMap doc = bill.toMap();
    // The offset that applied at the bill's own time, also for a bill held in UTC.
    doc.insert(QStringLiteral("tzOffsetMinutes"), qlonglong(bill.dateTime.toLocal().timeZoneOffsetMinutes()));
    doc.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    doc.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
    co_await firebase::detail::pushDocument(QStringLiteral("syncBill"), QStringLiteral("bills"), bill.id,
                                            std::move(doc), true);
}

std::optional<Bill> FirebaseService::billFromCloud(const QVariantMap &data, const QString &fallbackId) {
    const auto dateTime = data.constFind(QStringLiteral("dateTime"));
    if (dateTime != data.constEnd() && !dateTime->isNull() && dateTime->typeId() != QMetaType::QString)
        throw MapReadError(QStringLiteral("bills/%1: \"dateTime\" is not a text").arg(fallbackId).toStdString());
    requireIntegerKinds(data, fallbackId);
    if (!missingOrNull(data, QStringLiteral("orderType"))) return Bill::fromMap(data, fallbackId);
    QVariantMap withDefault = data;
    withDefault.insert(QStringLiteral("orderType"), QStringLiteral("Parcel"));
    return Bill::fromMap(withDefault, fallbackId);
}

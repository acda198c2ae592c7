#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "cloud/value/field_value.h"
#include "models/bill.h"
#include "models/map_read.h"

namespace {

bool missingOrNull(const QVariantMap &data, const QString &key) {
    auto it = data.constFind(key);
    return it == data.constEnd() || it->isNull();
}

}  // namespace

QCoro::Task<> FirebaseService::syncBill(Bill bill) {
    QVariantMap doc = bill.toMap();
    // The offset that applied at the bill's own time, also for a bill held in UTC.
    doc.insert(QStringLiteral("tzOffsetMinutes"), qlonglong(bill.dateTime.toLocal().timeZoneOffsetMinutes()));
    doc.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    doc.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
    co_await firebase::detail::pushDocument(QStringLiteral("syncBill"), QStringLiteral("bills"), bill.id, std::move(doc),
                                            true);
}

std::optional<Bill> FirebaseService::billFromCloud(const QVariantMap &data, const QString &fallbackId) {
    const auto dateTime = data.constFind(QStringLiteral("dateTime"));
    if (dateTime != data.constEnd() && !dateTime->isNull() && dateTime->typeId() != QMetaType::QString)
        throw MapReadError(QStringLiteral("bills/%1: \"dateTime\" is not a text").arg(fallbackId).toStdString());
    if (!missingOrNull(data, QStringLiteral("orderType"))) return Bill::fromMap(data, fallbackId);
    QVariantMap withDefault = data;
    withDefault.insert(QStringLiteral("orderType"), QStringLiteral("Parcel"));
    return Bill::fromMap(withDefault, fallbackId);
}

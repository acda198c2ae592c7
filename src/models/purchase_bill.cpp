#include "models/purchase_bill.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

PurchaseItem PurchaseItem::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("purchase line"));
    PurchaseItem i;
    i.inventoryItemId = r.optionalText(QStringLiteral("inventoryItemId"));
    i.name = loose::text(r, QStringLiteral("name"));
    i.unit = loose::text(r, QStringLiteral("unit"), i.unit);
    i.qty = r.amount(QStringLiteral("qty"));
    i.unitCost = r.amount(QStringLiteral("unitCost"));
    i.discount = r.amount(QStringLiteral("discount"));
    i.vatAmount = r.amount(QStringLiteral("vatAmount"));
    i.total = r.amount(QStringLiteral("total"));
    i.taxRate = r.optionalAmount(QStringLiteral("taxRate"));
    i.category = r.optionalText(QStringLiteral("category"));
    return i;
}

QVariantMap PurchaseItem::toMap() const {
    QVariantMap map{
        {QStringLiteral("inventoryItemId"), mapval::orNull(inventoryItemId)},
        {QStringLiteral("name"), name},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("qty"), qty},
        {QStringLiteral("unitCost"), unitCost},
        {QStringLiteral("discount"), discount},
        {QStringLiteral("vatAmount"), vatAmount},
        {QStringLiteral("total"), total},
    };
    if (taxRate) map.insert(QStringLiteral("taxRate"), *taxRate);
    if (category) map.insert(QStringLiteral("category"), *category);
    return map;
}

PurchaseBill PurchaseBill::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("purchase bill ") + textForm(map.value(QStringLiteral("id"))));
    PurchaseBill b;
    b.id = loose::text(r, QStringLiteral("id"));
    b.number = loose::text(r, QStringLiteral("number"));
    b.supplierName = loose::text(r, QStringLiteral("supplierName"));
    b.supplierInvoiceNo = loose::text(r, QStringLiteral("supplierInvoiceNo"));
    b.remarks = loose::text(r, QStringLiteral("remarks"));
    b.tillSessionId = loose::text(r, QStringLiteral("tillSessionId"));
    b.paymentType = loose::text(r, QStringLiteral("paymentType"), b.paymentType);
    b.date = loose::isoDate(r, QStringLiteral("date")).value_or(DateTime::now());
    b.createdAt = loose::isoDate(r, QStringLiteral("createdAt")).value_or(DateTime::now());
    b.editedAt = loose::isoDate(r, QStringLiteral("editedAt"));
    b.supplierPartyId = r.optionalText(QStringLiteral("supplierPartyId"));
    b.ledgerEntryId = r.optionalText(QStringLiteral("ledgerEntryId"));
    b.creditDays = loose::integer(r, QStringLiteral("creditDays"));
    b.subtotal = r.amount(QStringLiteral("subtotal"));
    b.billDiscount = r.amount(QStringLiteral("billDiscount"));
    b.vatTotal = r.amount(QStringLiteral("vatTotal"));
    b.roundOff = r.amount(QStringLiteral("roundOff"));
    b.grandTotal = r.amount(QStringLiteral("grandTotal"));
    b.vatInclusive = r.flag(QStringLiteral("vatInclusive"));
    for (const QVariant &e : r.list(QStringLiteral("items")))
        if (e.typeId() == QMetaType::QVariantMap) b.items.push_back(PurchaseItem::fromMap(e.toMap()));
    return b;
}

QVariantMap PurchaseBill::toMap() const {
    QVariantList lines;
    for (const PurchaseItem &i : items) lines << i.toMap();
    QVariantMap map{
        {QStringLiteral("id"), id},
        {QStringLiteral("number"), number},
        {QStringLiteral("date"), mapval::iso(date)},
        {QStringLiteral("supplierPartyId"), mapval::orNull(supplierPartyId)},
        {QStringLiteral("supplierName"), supplierName},
        {QStringLiteral("supplierInvoiceNo"), supplierInvoiceNo},
        {QStringLiteral("paymentType"), paymentType},
        {QStringLiteral("creditDays"), mapval::whole(creditDays)},
        {QStringLiteral("vatInclusive"), vatInclusive},
        {QStringLiteral("items"), lines},
        {QStringLiteral("subtotal"), subtotal},
        {QStringLiteral("billDiscount"), billDiscount},
        {QStringLiteral("vatTotal"), vatTotal},
        {QStringLiteral("roundOff"), roundOff},
        {QStringLiteral("grandTotal"), grandTotal},
        {QStringLiteral("remarks"), remarks},
        {QStringLiteral("tillSessionId"), tillSessionId},
        {QStringLiteral("createdAt"), mapval::iso(createdAt)},
    };
    if (editedAt) map.insert(QStringLiteral("editedAt"), mapval::iso(*editedAt));
    if (ledgerEntryId) map.insert(QStringLiteral("ledgerEntryId"), *ledgerEntryId);
    return map;
}

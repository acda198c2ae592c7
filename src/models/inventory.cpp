#include "models/inventory.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

InventoryItem InventoryItem::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("inventory item ") + textForm(map.value(QStringLiteral("id"))));
    InventoryItem i;
    i.id = loose::text(r, QStringLiteral("id"));
    i.name = loose::text(r, QStringLiteral("name"));
    i.note = loose::text(r, QStringLiteral("note"));
    i.category = loose::text(r, QStringLiteral("category"), QStringLiteral("Other"));
    i.unit = loose::text(r, QStringLiteral("unit"), QStringLiteral("pcs"));
    i.quantity = r.amount(QStringLiteral("quantity"));
    i.costRate = r.amount(QStringLiteral("costRate"));
    i.lowThreshold = r.amount(QStringLiteral("lowThreshold"));
    i.updatedAt = loose::anyDate(r, QStringLiteral("updatedAt")).value_or(DateTime::now());
    return i;
}

QVariantMap InventoryItem::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("category"), category},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("costRate"), costRate},
            {QStringLiteral("lowThreshold"), lowThreshold},
            {QStringLiteral("note"), note},
            {QStringLiteral("updatedAt"), mapval::iso(updatedAt)}};
}

InventoryItem InventoryItem::copyWith(double newQuantity, const std::optional<double> &newCostRate,
                                      const std::optional<DateTime> &newUpdatedAt) const {
    InventoryItem n = *this;
    n.boxLink = {};
    n.quantity = newQuantity;
    if (newCostRate) n.costRate = *newCostRate;
    if (newUpdatedAt) n.updatedAt = *newUpdatedAt;
    return n;
}

box::RecordBody InventoryItemAdapter::write(const InventoryItem &i) {
    box::RecordWriter w(typeId, 9);
    w.put(0, i.id).put(1, i.name).put(2, i.category).put(3, i.unit).put(4, i.quantity).put(5, i.costRate);
    w.put(6, i.lowThreshold).put(7, i.note).put(8, i.updatedAt);
    return std::move(w).finish();
}

InventoryItem InventoryItemAdapter::read(const box::RecordBody &body) {
    const box::RecordReader r(body, name);
    r.require({0, 1, 2, 3, 4, 5, 8});
    InventoryItem i;
    i.id = r.text(0);
    i.name = r.text(1);
    i.category = r.text(2);
    i.unit = r.text(3);
    i.quantity = r.number(4);
    i.costRate = r.number(5);
    i.lowThreshold = r.number(6);
    i.note = r.text(7);
    i.updatedAt = r.dateTime(8);
    return i;
}

StockMovement StockMovement::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("stock movement ") + textForm(map.value(QStringLiteral("id"))));
    StockMovement m;
    m.id = loose::text(r, QStringLiteral("id"));
    m.itemId = loose::text(r, QStringLiteral("itemId"));
    m.itemName = loose::text(r, QStringLiteral("itemName"));
    m.note = loose::text(r, QStringLiteral("note"));
    m.category = loose::text(r, QStringLiteral("category"), QStringLiteral("Other"));
    m.unit = loose::text(r, QStringLiteral("unit"), QStringLiteral("pcs"));
    m.qty = r.amount(QStringLiteral("qty"));
    m.costRate = r.amount(QStringLiteral("costRate"));
    m.type = loose::text(r, QStringLiteral("type"), QStringLiteral("out"));
    m.source = loose::text(r, QStringLiteral("source"), QStringLiteral("manual"));
    m.dateTime = loose::anyDate(r, QStringLiteral("dateTime")).value_or(DateTime::now());
    return m;
}

QVariantMap StockMovement::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("itemId"), itemId},
            {QStringLiteral("itemName"), itemName},
            {QStringLiteral("category"), category},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("qty"), qty},
            {QStringLiteral("costRate"), costRate},
            {QStringLiteral("type"), type},
            {QStringLiteral("source"), source},
            {QStringLiteral("dateTime"), mapval::iso(dateTime)},
            {QStringLiteral("note"), note}};
}

box::RecordBody StockMovementAdapter::write(const StockMovement &m) {
    box::RecordWriter w(typeId, 11);
    w.put(0, m.id).put(1, m.itemId).put(2, m.itemName).put(3, m.category).put(4, m.unit).put(5, m.qty);
    w.put(6, m.costRate).put(7, m.type).put(8, m.source).put(9, m.dateTime).put(10, m.note);
    return std::move(w).finish();
}

StockMovement StockMovementAdapter::read(const box::RecordBody &body) {
    const box::RecordReader r(body, name);
    r.require({0, 1, 2, 3, 4, 5, 6, 7, 9});
    StockMovement m;
    m.id = r.text(0);
    m.itemId = r.text(1);
    m.itemName = r.text(2);
    m.category = r.text(3);
    m.unit = r.text(4);
    m.qty = r.number(5);
    m.costRate = r.number(6);
    m.type = r.text(7);
    m.source = r.text(8, QStringLiteral("manual"));
    m.dateTime = r.dateTime(9);
    m.note = r.text(10);
    return m;
}

InventoryRequest InventoryRequest::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("stock request ") + textForm(map.value(QStringLiteral("id"))));
    InventoryRequest q;
    q.id = loose::text(r, QStringLiteral("id"));
    q.itemId = loose::text(r, QStringLiteral("itemId"));
    q.itemName = loose::text(r, QStringLiteral("itemName"));
    q.requestedBy = loose::text(r, QStringLiteral("requestedBy"));
    q.note = loose::text(r, QStringLiteral("note"));
    q.unit = loose::text(r, QStringLiteral("unit"), QStringLiteral("pcs"));
    q.qty = r.amount(QStringLiteral("qty"));
    q.status = loose::text(r, QStringLiteral("status"), QStringLiteral("pending"));
    q.createdAt = loose::anyDate(r, QStringLiteral("createdAt")).value_or(DateTime::now());
    return q;
}

QVariantMap InventoryRequest::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("itemId"), itemId},
            {QStringLiteral("itemName"), itemName},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("qty"), qty},
            {QStringLiteral("requestedBy"), requestedBy},
            {QStringLiteral("status"), status},
            {QStringLiteral("createdAt"), mapval::iso(createdAt)},
            {QStringLiteral("note"), note}};
}

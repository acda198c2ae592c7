/*
 * Maps stock items, their movements and kitchen requests to and from stored form through one field
 * list for each kind. Items and movements have both a map form and a box form, while requests have
 * the map form alone. Nothing here ties an item's quantity to its movements: a caller that changes
 * stock has to produce the new item and the movement itself.
 */
#include "models/inventory.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/record_fields.h"

namespace {

using namespace record_fields;

// A stored time that does not read is the time of reading.
constexpr auto inventoryItemFields = [](auto &i, auto &&field) {
    // Box records know a field by its number and maps know it by its name, so both must stay as
    // they are once records exist.
    field({0, "id", required | looseForm}, i.id);
    field({1, "name", required | looseForm}, i.name);
    field({2, "category", required | looseForm}, i.category, "Other");
    field({3, "unit", required | looseForm}, i.unit, "pcs");
    field({4, "quantity", required}, i.quantity);
    field({5, "costRate", required}, i.costRate);
    field({6, "lowThreshold"}, i.lowThreshold);
    field({7, "note", looseForm}, i.note);
    field({8, "updatedAt", required | anyDate}, i.updatedAt, DateTime::now());
};

// A movement holds its own copy of the item's name, category, unit and cost, so a later change to
// the item leaves past movements as they were.
constexpr auto stockMovementFields = [](auto &m, auto &&field) {
    field({0, "id", required | looseForm}, m.id);
    field({1, "itemId", required | looseForm}, m.itemId);
    field({2, "itemName", required | looseForm}, m.itemName);
    field({3, "category", required | looseForm}, m.category, "Other");
    field({4, "unit", required | looseForm}, m.unit, "pcs");
    field({5, "qty", required}, m.qty);
    field({6, "costRate", required}, m.costRate);
    // With this fallback a movement stored without a type answers true to isOut and so counts as
    // stock leaving.
    field({7, "type", required | looseForm}, m.type, "out");
    field({8, "source", looseForm}, m.source, "manual");
    field({9, "dateTime", required | anyDate}, m.dateTime, DateTime::now());
    field({10, "note", looseForm}, m.note);
};

// Requests live in the cloud only.
constexpr auto requestFields = [](auto &q, auto &&field) {
    // These entries carry no numbers because a request has no box adapter.
    field({"id", looseForm}, q.id);
    field({"itemId", looseForm}, q.itemId);
    field({"itemName", looseForm}, q.itemName);
    field({"unit", looseForm}, q.unit, "pcs");
    field({"qty"}, q.qty);
    field({"requestedBy", looseForm}, q.requestedBy);
    field({"status", looseForm}, q.status, "pending");
    field({"createdAt", anyDate}, q.createdAt, DateTime::now());
    field({"note", looseForm}, q.note);
};

}  // namespace

InventoryItem InventoryItem::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<InventoryItem>(inventoryItemFields, map, QStringLiteral("inventory item"));
}

QVariantMap InventoryItem::toMap() const {
    return record_fields::toMap(*this, inventoryItemFields);
}

// The quantity is the new total and not a change: with 10 on hand and 3 used, pass 7. It is not
// held at 0, so 2 on hand and 5 used is stored as -3.
InventoryItem InventoryItem::copyWith(double newQuantity, const std::optional<double> &newCostRate,
                                      const std::optional<DateTime> &newUpdatedAt) const {
    InventoryItem n = *this;
    // The link belongs to the item copied from; without this reset the new item would carry it
    // too.
    n.boxLink = {};
    n.quantity = newQuantity;
    // An absent cost keeps the old one, but a given 0 does replace it.
    if (newCostRate) n.costRate = *newCostRate;
    // The time does not advance by itself; without an argument the copy keeps the old updatedAt.
    if (newUpdatedAt) n.updatedAt = *newUpdatedAt;
    return n;
}

box::RecordBody InventoryItemAdapter::write(const InventoryItem &i) {
    return record_fields::writeBox(i, inventoryItemFields, typeId);
}

InventoryItem InventoryItemAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<InventoryItem>(inventoryItemFields, body, name);
}

StockMovement StockMovement::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<StockMovement>(stockMovementFields, map, QStringLiteral("stock movement"));
}

QVariantMap StockMovement::toMap() const {
    return record_fields::toMap(*this, stockMovementFields);
}

// Movements have their own type id, 11 against the items' 10, which tells the two kinds of record
// apart.
box::RecordBody StockMovementAdapter::write(const StockMovement &m) {
    return record_fields::writeBox(m, stockMovementFields, typeId);
}

StockMovement StockMovementAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<StockMovement>(stockMovementFields, body, name);
}

// Unlike the two kinds above, the status and quantity are taken as stored, with no check against
// the known states.
InventoryRequest InventoryRequest::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<InventoryRequest>(requestFields, map, QStringLiteral("stock request"));
}

QVariantMap InventoryRequest::toMap() const {
    return record_fields::toMap(*this, requestFields);
}

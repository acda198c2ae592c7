/*
 * Converts supplier bills and their lines to and from maps, using one field table per record for
 * both directions. A bill's table nests its lines, so the whole bill travels as one map. Amounts,
 * VAT and totals are carried as stored; nothing here recalculates or cross-checks them, so code
 * that edits a line must also update the line total and the bill's sums.
 */
#include "models/purchase_bill.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/record_fields.h"

namespace {

using namespace record_fields;

// These fields have no numbers, since purchase records have only a map form and no box adapter.
constexpr auto purchaseLineFields = [](auto &i, auto &&field) {
    // Written even when there is no stock item, unlike the tax rate and category, which are left
    // out when unset.
    field({"inventoryItemId"}, i.inventoryItemId);
    field({"name", looseForm}, i.name);
    field({"unit", looseForm}, i.unit, QStringLiteral("pcs"));
    field({"qty"}, i.qty);
    field({"unitCost"}, i.unitCost);
    field({"discount"}, i.discount);
    field({"vatAmount"}, i.vatAmount);
    field({"total"}, i.total);
    field({"taxRate", omitUnset}, i.taxRate);
    field({"category", omitUnset}, i.category);
};

// Dates that are missing or do not parse are the time of reading.
constexpr auto purchaseBillFields = [](auto &b, auto &&field) {
    field({"id", looseForm}, b.id);
    field({"number", looseForm}, b.number);
    // This default and the one for createdAt each ask the clock, so a bill missing both can get
    // two slightly different times.
    field({"date", looseForm}, b.date, DateTime::now());
    field({"supplierPartyId"}, b.supplierPartyId);
    field({"supplierName", looseForm}, b.supplierName);
    field({"supplierInvoiceNo", looseForm}, b.supplierInvoiceNo);
    field({"paymentType", looseForm}, b.paymentType, QStringLiteral("Cash"));
    // Feeds dueDate(): 30 days add 2,592,000 seconds to the bill date, and 0 makes the bill due on
    // its own date.
    field({"creditDays", looseForm}, b.creditDays);
    field({"vatInclusive"}, b.vatInclusive);
    // The void argument stands where the party table names an adapter; purchase lines have none.
    field({"items"}, b.items, nested<void>);
    field({"subtotal"}, b.subtotal);
    field({"billDiscount"}, b.billDiscount);
    field({"vatTotal"}, b.vatTotal);
    field({"roundOff"}, b.roundOff);
    field({"grandTotal"}, b.grandTotal);
    field({"remarks", looseForm}, b.remarks);
    field({"tillSessionId", looseForm}, b.tillSessionId);
    field({"createdAt", looseForm}, b.createdAt, DateTime::now());
    // No default, so a bill that was never edited stays without an edit time instead of receiving
    // the time of reading.
    field({"editedAt", omitUnset | looseForm}, b.editedAt);
    field({"ledgerEntryId", omitUnset}, b.ledgerEntryId);
};

}  // namespace

PurchaseItem PurchaseItem::fromMap(const QVariantMap &map) {
    PurchaseItem i;
    record_fields::readMap(i, purchaseLineFields, MapReader(map, QStringLiteral("purchase line")));
    return i;
}

QVariantMap PurchaseItem::toMap() const {
    return record_fields::toMap(*this, purchaseLineFields);
}

PurchaseBill PurchaseBill::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<PurchaseBill>(purchaseBillFields, map, QStringLiteral("purchase bill"));
}

QVariantMap PurchaseBill::toMap() const {
    return record_fields::toMap(*this, purchaseBillFields);
}

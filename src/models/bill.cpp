/*
 * Works out the amounts and display texts of a bill and its lines, and converts both to and from
 * their two stored forms. One field list per type drives all four conversions: maps go by the text
 * key, box records by the number. A field added to a list therefore reaches reading and writing in
 * both forms at once. Payment methods are plain strings compared exactly, and the portion methods,
 * the custom check and the display text all depend on their spelling.
 */
#include "models/bill.h"

#include "models/line_values.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/order_status.h"
#include "models/record_fields.h"

namespace {

using namespace record_fields;

// Methods with a fixed meaning; anything else is a partner settlement or the restaurant's own.
const QStringList &builtInMethods() {
    // The empty string is listed so that a bill with no method set does not pass for one of the
    // restaurant's own methods.
    static const QStringList methods{"", "Cash", "Card", "UPI", "Split", "Credit", "Pending", "COD"};
    return methods;
}

}  // namespace

// --- BillItem ---------------------------------------------------------------------------

BillItem BillItem::copyWith(const Changes &c) const {
    // Works on a full copy, so fields outside these five carry over untouched, and a change left
    // unset keeps the old value.
    BillItem b = *this;
    if (c.quantity) b.quantity = *c.quantity;
    if (c.parcelQty) b.parcelQty = *c.parcelQty;
    if (c.price) b.price = *c.price;
    if (c.addOns) b.addOns = *c.addOns;
    if (c.note) b.note = *c.note;
    return b;
}

double BillItem::addOnsUnitTotal() const {
    return line_values::addOnsUnitTotal(addOns);
}

double BillItem::total() const {
    // Add-ons are charged per unit, before both quantities multiply: price 20 with add-ons of 5,
    // quantity 2 and parcelQty 3 gives 150. A zero in either quantity makes the line zero.
    return (price + addOnsUnitTotal()) * static_cast<double>(quantity) * static_cast<double>(parcelQty);
}

QString BillItem::displayName() const {
    return line_values::displayName(name, variationName);
}

// A blank Arabic name is reported as none, so callers have one case to test instead of two.
std::optional<QString> BillItem::displayNameAr() const {
    if (!nameAr) return std::nullopt;
    const QString t = nameAr->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

QString BillItem::comboComponentsLine() const {
    return line_values::comboComponentsLine(comboComponents);
}

// The line's fields: box number, document key, rules.
constexpr auto billItemFields = [](auto &b, auto &&field) {
    // The number identifies the field in saved box records. Changing or reusing one would make
    // existing records load into the wrong field, so a new field needs an unused number.
    field({0, "menuItemId", required}, b.menuItemId);
    field({1, "name", required}, b.name);
    field({2, "price", required | realOnly}, b.price);
    field({3, "quantity", required}, b.quantity, 1);
    field({4, "isVeg", required}, b.isVeg, true);
    field({5, "parcelQty"}, b.parcelQty, 1);
    field({6, "variationName"}, b.variationName);
    field({7, "addOns"}, b.addOns, nested<AddOnAdapter>);
    field({8, "comboComponents"}, b.comboComponents);
    field({9, "note"}, b.note);
    field({10, "nameAr"}, b.nameAr);
};

QVariantMap BillItem::toMap() const {
    return record_fields::toMap(*this, billItemFields);
}

BillItem BillItem::fromMap(const QVariantMap &map) {
    BillItem b;
    record_fields::readMap(b, billItemFields, MapReader(map, QStringLiteral("bill line")));
    return b;
}

box::RecordBody BillItemAdapter::write(const BillItem &b) {
    return record_fields::writeBox(b, billItemFields, typeId);
}

BillItem BillItemAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<BillItem>(billItemFields, body, name);
}

// --- Bill -------------------------------------------------------------------------------

double Bill::cashPortion() const {
    // A bill of 100 paid by Cash gives 100 here; the same bill as Split with splitCash 60 gives
    // 60, and other methods, COD and Pending among them, give 0. The card and credit portions
    // follow the same pattern. None of them looks at isCancelled, so a caller adding up takings
    // has to deal with cancelled bills itself.
    if (paymentMethod == QLatin1String("Cash")) return total;
    if (paymentMethod == QLatin1String("Split")) return splitCash;
    return 0;
}

double Bill::cardPortion() const {
    if (paymentMethod == QLatin1String("Card")) return total;
    if (paymentMethod == QLatin1String("Split")) return splitCard;
    return 0;
}

double Bill::creditPortion() const {
    if (paymentMethod == QLatin1String("Credit")) return total;
    if (paymentMethod == QLatin1String("Split")) return splitCredit;
    return 0;
}

bool Bill::isCustomMethod() const {
    // Both tests are needed: partner settlements are missing from the built-in list, and without
    // the second test they would count as the restaurant's own methods.
    return !builtInMethods().contains(paymentMethod) && !OrderChannel::isSettlementMethod(paymentMethod);
}

QString Bill::paymentDisplay() const {
    // Partner settlements come first because their stored method string is an internal form; the
    // customer-facing name is the channel's label.
    if (auto partner = OrderChannel::channelOfSettlement(paymentMethod)) return OrderChannel::label(*partner);
    if (paymentMethod == QLatin1String("Card") && cardBrand) {
        const QString brand = cardBrand->trimmed();
        // A card bill with a blank brand falls through and shows plain "Card" instead of empty
        // brackets.
        if (!brand.isEmpty()) return QStringLiteral("Card (%1)").arg(brand);
    }
    return paymentMethod;
}

// The bill's fields in the box form's order of writing: box number, document key, rules.
constexpr auto billFields = [](auto &b, auto &&field) {
    // Position in this list sets the order of writing, while the number says which field it is.
    // That is why 48 can stand between 35 and 36.
    field({0, "id", required}, b.id);
    field({1, "billNumber", required}, b.billNumber);
    field({2, "dateTime", required | lenientDate}, b.dateTime);
    field({3, "orderType", required}, b.orderType, "Dining");
    field({4, "tableNumber"}, b.tableNumber);
    field({5, "items"}, b.items, nested<BillItemAdapter>);
    field({6, "subtotal", required | realOnly}, b.subtotal);
    field({7, "cgst", required | realOnly}, b.cgst);
    field({8, "sgst", required | realOnly}, b.sgst);
    field({9, "total", required | realOnly}, b.total);
    field({10, "paymentMethod", required}, b.paymentMethod, "Cash");
    field({11, "isPrinted", required}, b.isPrinted);
    field({12, "seatNumber"}, b.seatNumber);
    field({13, "zoneCharge"}, b.zoneCharge);
    field({14, "zoneName"}, b.zoneName);
    field({15, "isCancelled"}, b.isCancelled);
    field({16, "cancelReason"}, b.cancelReason);
    field({17, "cancelledBy"}, b.cancelledBy);
    field({18, "cancelledAt", lenientDate}, b.cancelledAt);
    field({19, "roundOff"}, b.roundOff);
    field({20, "kitchenOrderId"}, b.kitchenOrderId);
    field({21, "discountAmount"}, b.discountAmount);
    field({22, "discountType"}, b.discountType);
    field({23, "discountValue"}, b.discountValue);
    field({24, "discountReason"}, b.discountReason);
    field({25, "customerPhone"}, b.customerPhone);
    field({26, "deliveryAddress"}, b.deliveryAddress);
    field({27, "deliveryLat"}, b.deliveryLat);
    field({28, "deliveryLng"}, b.deliveryLng);
    field({29, "deliveryCharge"}, b.deliveryCharge);
    field({30, "deliveryOtp"}, b.deliveryOtp);
    field({31, "orderId"}, b.orderId);
    field({32, "vatInclusive"}, b.vatInclusive);
    field({33, "sessionId"}, b.sessionId);
    field({34, "splitCash"}, b.splitCash);
    field({35, "splitCard"}, b.splitCard);
    field({48, "splitCredit"}, b.splitCredit);  // added later, written in its old place
    field({36, "buyerName"}, b.buyerName);
    field({37, "buyerTrn"}, b.buyerTrn);
    field({38, "buyerAddress"}, b.buyerAddress);
    field({39, "tipAmount"}, b.tipAmount);
    field({40, "isPickup", omitUnset | trueOnly}, b.isPickup);
    field({41, "staffName"}, b.staffName);
    field({42, "customerName"}, b.customerName);
    field({43, "channel"}, b.channel);
    field({44, "aggregatorRef"}, b.aggregatorRef);
    field({45, "commissionRate"}, b.commissionRate);
    field({46, "loyaltyPhone"}, b.loyaltyPhone);
    field({47, "cardBrand"}, b.cardBrand);
    field({49, "counterId", omitUnset}, b.counterId);
};

QVariantMap Bill::toMap() const {
    QVariantMap m = record_fields::toMap(*this, billFields);
    // Goes into the document map only. It is not in billFields, so box records do not carry it and
    // fromMap does not read it back. A bill time at UTC+4 gives 240.
    m.insert("tzOffsetMinutes", mapval::whole(dateTime.timeZoneOffsetMinutes()));
    return m;
}

std::optional<Bill> Bill::fromMap(const QVariantMap &map, const QString &documentId) {
    const MapReader r(map, QStringLiteral("bills/") + documentId);
    // A document without a readable dateTime yields no bill. This is tested before the fields are
    // read, so callers get either nothing or a bill with a usable date.
    if (!record_fields::detail::lenientIso(r, "dateTime")) return std::nullopt;
    Bill b;
    record_fields::readMap(b, billFields, r);
    // The document's own name stands in only when the id key is absent; an id that is present is
    // kept even if it differs.
    if (!r.has("id")) b.id = documentId;
    return b;
}

box::RecordBody BillAdapter::write(const Bill &b) {
    return record_fields::writeBox(b, billFields, typeId);
}

// Returns a bill directly, without the date test and the id fallback that fromMap applies to
// documents.
Bill BillAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<Bill>(billFields, body, name);
}

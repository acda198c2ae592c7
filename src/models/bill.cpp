#include "models/bill.h"

#include "models/line_values.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/order_status.h"

namespace {

using box::RecordReader;
using box::RecordWriter;
using box::Value;

// Methods with a fixed meaning; anything else is a partner settlement or the restaurant's own.
const QStringList &builtInMethods() {
    static const QStringList methods{"", "Cash", "Card", "UPI", "Split", "Credit", "Pending", "COD"};
    return methods;
}

// A date-time that is only read when it is parseable text; anything else counts as none.
std::optional<DateTime> lenientIso(const MapReader &r, const QString &key) {
    const QVariant *v = r.find(key);
    if (!v || v->typeId() != QMetaType::QString) return std::nullopt;
    return DateTime::tryParse(v->toString());
}

}  // namespace

// --- BillItem ---------------------------------------------------------------------------

BillItem BillItem::copyWith(const Changes &c) const {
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
    return (price + addOnsUnitTotal()) * static_cast<double>(quantity) * static_cast<double>(parcelQty);
}

QString BillItem::displayName() const {
    return line_values::displayName(name, variationName);
}

std::optional<QString> BillItem::displayNameAr() const {
    if (!nameAr) return std::nullopt;
    const QString t = nameAr->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

QString BillItem::comboComponentsLine() const {
    return line_values::comboComponentsLine(comboComponents);
}

QVariantMap BillItem::toMap() const {
    return {
        {"menuItemId", menuItemId},
        {"name", name},
        {"price", price},
        {"quantity", mapval::whole(quantity)},
        {"isVeg", isVeg},
        {"parcelQty", mapval::whole(parcelQty)},
        {"variationName", mapval::orNull(variationName)},
        {"addOns", line_values::addOnMaps(addOns)},
        {"comboComponents", mapval::texts(comboComponents)},
        {"note", mapval::orNull(note)},
        {"nameAr", mapval::orNull(nameAr)},
    };
}

BillItem BillItem::fromMap(const QVariantMap &map) {
    MapReader r(map, QStringLiteral("bill line"));
    BillItem b;
    b.menuItemId = r.text("menuItemId");
    b.name = r.text("name");
    b.price = r.amount("price");
    b.quantity = r.integer("quantity", 1);
    b.isVeg = r.flag("isVeg", true);
    b.parcelQty = r.integer("parcelQty", 1);
    b.variationName = r.optionalText("variationName");
    b.addOns = line_values::readAddOns(r, "addOns");
    b.comboComponents = r.textList("comboComponents");
    b.note = r.optionalText("note");
    b.nameAr = r.optionalText("nameAr");
    return b;
}

box::RecordBody BillItemAdapter::write(const BillItem &b) {
    std::vector<box::RecordBody> addOns;
    addOns.reserve(b.addOns.size());
    for (const AddOn &a : b.addOns) addOns.push_back(AddOnAdapter::write(a));
    RecordWriter w(typeId, 11);
    w.put(0, b.menuItemId)
        .put(1, b.name)
        .put(2, b.price)
        .put(3, b.quantity)
        .put(4, b.isVeg)
        .put(5, b.parcelQty)
        .put(6, Value::orAbsent(b.variationName))
        .putRecords(7, std::move(addOns))
        .put(8, b.comboComponents)
        .put(9, Value::orAbsent(b.note))
        .put(10, Value::orAbsent(b.nameAr));
    return std::move(w).finish();
}

BillItem BillItemAdapter::read(const box::RecordBody &body) {
    RecordReader r(body, name);
    r.require({0, 1, 2, 3, 4});
    BillItem b;
    b.menuItemId = r.text(0);
    b.name = r.text(1);
    b.price = r.real(2);
    b.quantity = r.integer(3);
    b.isVeg = r.flag(4);
    b.parcelQty = r.integer(5, 1);
    b.variationName = r.optionalText(6);
    b.addOns = r.records<AddOn>(7, AddOnAdapter::typeId, &AddOnAdapter::read);
    b.comboComponents = r.textList(8);
    b.note = r.optionalText(9);
    b.nameAr = r.optionalText(10);
    return b;
}

// --- Bill -------------------------------------------------------------------------------

double Bill::cashPortion() const {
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
    return !builtInMethods().contains(paymentMethod) && !OrderChannel::isSettlementMethod(paymentMethod);
}

QString Bill::paymentDisplay() const {
    if (auto partner = OrderChannel::channelOfSettlement(paymentMethod)) return OrderChannel::label(*partner);
    if (paymentMethod == QLatin1String("Card") && cardBrand) {
        const QString brand = cardBrand->trimmed();
        if (!brand.isEmpty()) return QStringLiteral("Card (%1)").arg(brand);
    }
    return paymentMethod;
}

QVariantMap Bill::toMap() const {
    QVariantList lines;
    lines.reserve(static_cast<qsizetype>(items.size()));
    for (const BillItem &b : items) lines << b.toMap();
    QVariantMap m{
        {"id", id},
        {"billNumber", billNumber},
        {"dateTime", mapval::iso(dateTime)},
        {"tzOffsetMinutes", mapval::whole(dateTime.timeZoneOffsetMinutes())},
        {"orderType", orderType},
        {"tableNumber", mapval::orNull(tableNumber)},
        {"items", lines},
        {"subtotal", subtotal},
        {"cgst", cgst},
        {"sgst", sgst},
        {"total", total},
        {"paymentMethod", paymentMethod},
        {"isPrinted", isPrinted},
        {"seatNumber", mapval::orNull(seatNumber)},
        {"zoneCharge", zoneCharge},
        {"zoneName", mapval::orNull(zoneName)},
        {"roundOff", roundOff},
        {"isCancelled", isCancelled},
        {"cancelReason", mapval::orNull(cancelReason)},
        {"cancelledBy", mapval::orNull(cancelledBy)},
        {"cancelledAt", mapval::orNull(cancelledAt)},
        {"kitchenOrderId", mapval::orNull(kitchenOrderId)},
        {"discountAmount", discountAmount},
        {"discountType", mapval::orNull(discountType)},
        {"discountValue", discountValue},
        {"discountReason", mapval::orNull(discountReason)},
        {"customerPhone", mapval::orNull(customerPhone)},
        {"deliveryAddress", mapval::orNull(deliveryAddress)},
        {"deliveryLat", mapval::orNull(deliveryLat)},
        {"deliveryLng", mapval::orNull(deliveryLng)},
        {"deliveryCharge", deliveryCharge},
        {"deliveryOtp", mapval::orNull(deliveryOtp)},
        {"orderId", mapval::orNull(orderId)},
        {"vatInclusive", vatInclusive},
        {"sessionId", mapval::orNull(sessionId)},
        {"splitCash", splitCash},
        {"splitCard", splitCard},
        {"splitCredit", splitCredit},
        {"buyerName", mapval::orNull(buyerName)},
        {"buyerTrn", mapval::orNull(buyerTrn)},
        {"buyerAddress", mapval::orNull(buyerAddress)},
        {"tipAmount", tipAmount},
        {"staffName", mapval::orNull(staffName)},
        {"customerName", mapval::orNull(customerName)},
        {"channel", mapval::orNull(channel)},
        {"aggregatorRef", mapval::orNull(aggregatorRef)},
        {"commissionRate", mapval::orNull(commissionRate)},
        {"loyaltyPhone", mapval::orNull(loyaltyPhone)},
        {"cardBrand", mapval::orNull(cardBrand)},
    };
    if (isPickup) m.insert("isPickup", true);
    if (counterId) m.insert("counterId", *counterId);
    return m;
}

std::optional<Bill> Bill::fromMap(const QVariantMap &map, const QString &documentId) {
    MapReader r(map, QStringLiteral("bills/") + documentId);
    const std::optional<DateTime> dateTime = lenientIso(r, "dateTime");
    if (!dateTime) return std::nullopt;

    Bill b;
    b.id = r.text("id", documentId);
    b.billNumber = r.text("billNumber");
    b.dateTime = *dateTime;
    b.orderType = r.text("orderType", QStringLiteral("Dining"));
    b.tableNumber = r.optionalInteger("tableNumber");
    for (const QVariant &e : r.list("items"))
        if (e.typeId() == QMetaType::QVariantMap) b.items.push_back(BillItem::fromMap(e.toMap()));
    b.subtotal = r.amount("subtotal");
    b.cgst = r.amount("cgst");
    b.sgst = r.amount("sgst");
    b.total = r.amount("total");
    b.paymentMethod = r.text("paymentMethod", QStringLiteral("Cash"));
    b.isPrinted = r.flag("isPrinted");
    b.seatNumber = r.optionalInteger("seatNumber");
    b.zoneCharge = r.amount("zoneCharge");
    b.zoneName = r.optionalText("zoneName");
    b.roundOff = r.amount("roundOff");
    b.isCancelled = r.flag("isCancelled");
    b.cancelReason = r.optionalText("cancelReason");
    b.cancelledBy = r.optionalText("cancelledBy");
    b.cancelledAt = lenientIso(r, "cancelledAt");
    b.kitchenOrderId = r.optionalText("kitchenOrderId");
    b.discountAmount = r.amount("discountAmount");
    b.discountType = r.optionalText("discountType");
    b.discountValue = r.amount("discountValue");
    b.discountReason = r.optionalText("discountReason");
    b.customerPhone = r.optionalText("customerPhone");
    b.deliveryAddress = r.optionalText("deliveryAddress");
    b.deliveryLat = r.optionalAmount("deliveryLat");
    b.deliveryLng = r.optionalAmount("deliveryLng");
    b.deliveryCharge = r.amount("deliveryCharge");
    b.deliveryOtp = r.optionalText("deliveryOtp");
    b.orderId = r.optionalText("orderId");
    b.vatInclusive = r.flag("vatInclusive");
    b.sessionId = r.optionalText("sessionId");
    b.splitCash = r.amount("splitCash");
    b.splitCard = r.amount("splitCard");
    b.splitCredit = r.amount("splitCredit");
    b.buyerName = r.optionalText("buyerName");
    b.buyerTrn = r.optionalText("buyerTrn");
    b.buyerAddress = r.optionalText("buyerAddress");
    b.tipAmount = r.amount("tipAmount");
    b.isPickup = r.isTrue("isPickup");
    b.staffName = r.optionalText("staffName");
    b.customerName = r.optionalText("customerName");
    b.channel = r.optionalText("channel");
    b.aggregatorRef = r.optionalText("aggregatorRef");
    b.commissionRate = r.optionalAmount("commissionRate");
    b.loyaltyPhone = r.optionalText("loyaltyPhone");
    b.cardBrand = r.optionalText("cardBrand");
    b.counterId = r.optionalText("counterId");
    return b;
}

box::RecordBody BillAdapter::write(const Bill &b) {
    std::vector<box::RecordBody> lines;
    lines.reserve(b.items.size());
    for (const BillItem &item : b.items) lines.push_back(BillItemAdapter::write(item));
    RecordWriter w(typeId, 50);
    w.put(0, b.id)
        .put(1, b.billNumber)
        .put(2, b.dateTime)
        .put(3, b.orderType)
        .put(4, Value::orAbsent(b.tableNumber))
        .putRecords(5, std::move(lines))
        .put(6, b.subtotal)
        .put(7, b.cgst)
        .put(8, b.sgst)
        .put(9, b.total)
        .put(10, b.paymentMethod)
        .put(11, b.isPrinted)
        .put(12, Value::orAbsent(b.seatNumber))
        .put(13, b.zoneCharge)
        .put(14, Value::orAbsent(b.zoneName))
        .put(15, b.isCancelled)
        .put(16, Value::orAbsent(b.cancelReason))
        .put(17, Value::orAbsent(b.cancelledBy))
        .put(18, Value::orAbsent(b.cancelledAt))
        .put(19, b.roundOff)
        .put(20, Value::orAbsent(b.kitchenOrderId))
        .put(21, b.discountAmount)
        .put(22, Value::orAbsent(b.discountType))
        .put(23, b.discountValue)
        .put(24, Value::orAbsent(b.discountReason))
        .put(25, Value::orAbsent(b.customerPhone))
        .put(26, Value::orAbsent(b.deliveryAddress))
        .put(27, Value::orAbsent(b.deliveryLat))
        .put(28, Value::orAbsent(b.deliveryLng))
        .put(29, b.deliveryCharge)
        .put(30, Value::orAbsent(b.deliveryOtp))
        .put(31, Value::orAbsent(b.orderId))
        .put(32, b.vatInclusive)
        .put(33, Value::orAbsent(b.sessionId))
        .put(34, b.splitCash)
        .put(35, b.splitCard)
        .put(48, b.splitCredit)
        .put(36, Value::orAbsent(b.buyerName))
        .put(37, Value::orAbsent(b.buyerTrn))
        .put(38, Value::orAbsent(b.buyerAddress))
        .put(39, b.tipAmount)
        .put(40, b.isPickup)
        .put(41, Value::orAbsent(b.staffName))
        .put(42, Value::orAbsent(b.customerName))
        .put(43, Value::orAbsent(b.channel))
        .put(44, Value::orAbsent(b.aggregatorRef))
        .put(45, Value::orAbsent(b.commissionRate))
        .put(46, Value::orAbsent(b.loyaltyPhone))
        .put(47, Value::orAbsent(b.cardBrand))
        .put(49, Value::orAbsent(b.counterId));
    return std::move(w).finish();
}

Bill BillAdapter::read(const box::RecordBody &body) {
    RecordReader r(body, name);
    r.require({0, 1, 2, 3, 6, 7, 8, 9, 10, 11});
    Bill b;
    b.id = r.text(0);
    b.billNumber = r.text(1);
    b.dateTime = r.dateTime(2);
    b.orderType = r.text(3);
    b.tableNumber = r.optionalInteger(4);
    b.items = r.records<BillItem>(5, BillItemAdapter::typeId, &BillItemAdapter::read);
    b.subtotal = r.real(6);
    b.cgst = r.real(7);
    b.sgst = r.real(8);
    b.total = r.real(9);
    b.paymentMethod = r.text(10);
    b.isPrinted = r.flag(11);
    b.seatNumber = r.optionalInteger(12);
    b.zoneCharge = r.number(13);
    b.zoneName = r.optionalText(14);
    b.isCancelled = r.flag(15);
    b.cancelReason = r.optionalText(16);
    b.cancelledBy = r.optionalText(17);
    b.cancelledAt = r.optionalDateTime(18);
    b.roundOff = r.number(19);
    b.kitchenOrderId = r.optionalText(20);
    b.discountAmount = r.number(21);
    b.discountType = r.optionalText(22);
    b.discountValue = r.number(23);
    b.discountReason = r.optionalText(24);
    b.customerPhone = r.optionalText(25);
    b.deliveryAddress = r.optionalText(26);
    b.deliveryLat = r.optionalNumber(27);
    b.deliveryLng = r.optionalNumber(28);
    b.deliveryCharge = r.number(29);
    b.deliveryOtp = r.optionalText(30);
    b.orderId = r.optionalText(31);
    b.vatInclusive = r.flag(32);
    b.sessionId = r.optionalText(33);
    b.splitCash = r.number(34);
    b.splitCard = r.number(35);
    b.buyerName = r.optionalText(36);
    b.buyerTrn = r.optionalText(37);
    b.buyerAddress = r.optionalText(38);
    b.tipAmount = r.number(39);
    b.isPickup = r.flag(40);
    b.staffName = r.optionalText(41);
    b.customerName = r.optionalText(42);
    b.channel = r.optionalText(43);
    b.aggregatorRef = r.optionalText(44);
    b.commissionRate = r.optionalNumber(45);
    b.loyaltyPhone = r.optionalText(46);
    b.cardBrand = r.optionalText(47);
    b.splitCredit = r.number(48);
    b.counterId = r.optionalText(49);
    return b;
}

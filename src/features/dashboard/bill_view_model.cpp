/*
 * Turns a stored bill into finished display text, so the sheet that shows it only has to lay out
 * strings. billViewOf walks the bill from header to contact details, hands each item to lineOf,
 * and sends every amount through the caller's `money` function. The region decides how tax is
 * listed. Rows are appended in the order they are shown, and a part the bill lacks stays empty,
 * which the sheet takes as a sign to leave it out.
 */
#include "features/dashboard/bill_view_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"
#include "core/utils/optional_text.h"
#include "features/dashboard/dashboard_model.h"

namespace features::dashboard {

namespace {

// Half of a hundredth: a smaller amount would round to 0.00 at two decimals, so a floating-point
// remainder such as 0.0000001 brings up no row or credit badge.
constexpr double kCent = 0.005;

BillLineView lineOf(const BillItem &item, const std::function<QString(double)> &money) {
    BillLineView line;
    line.quantity = QStringLiteral("%1×").arg(item.finalQty());
    line.name = item.name;
    if (item.variationName && !item.variationName->isEmpty()) line.name += QStringLiteral(" - ") + *item.variationName;
    QStringList addOns;
    // The two-argument arg() fills both places in one pass, so an add-on name that itself contains
    // "%1" is not taken for a placeholder. A free add-on shows its name without a price.
    for (const AddOn &addOn : item.addOns)
        addOns << (addOn.price > 0 ? QStringLiteral("+ %1 %2").arg(addOn.name, money(addOn.price))
                                   : QStringLiteral("+ ") + addOn.name);
    line.addOns = addOns.join(QStringLiteral("   "));
    if (!item.comboComponents.isEmpty()) line.combo = item.comboComponentsLine();
    // The unit price includes the add-ons: a price of 100 with add-ons of 20 per unit reads "@ "
    // and the money text of 120.
    line.unit = QStringLiteral("@ ") + money(item.price + item.addOnsUnitTotal());
    line.total = money(item.total());
    return line;
}

}  // namespace

// The match is exact and case-sensitive, so "dining" or an empty type also ends up as parcel.
BillAccent billAccentOf(const QString &orderType) {
    if (orderType == QLatin1String("Dining")) return BillAccent::dining;
    if (orderType == QLatin1String("Delivery")) return BillAccent::delivery;
    return BillAccent::parcel;
}

QString reprintedMessage(const QString &billNumber) {
    return billNumber + QStringLiteral(" reprinted");
}

BillView billViewOf(const Bill &bill, const RegionConfig &region, const std::function<QString(double)> &money) {
    BillView v;
    v.accent = billAccentOf(bill.orderType);
    v.number = bill.billNumber;
    v.chip = bill.orderType;
    // Zero counts as no table or seat, like an unset value. Dining at table 4, seat 2 gives
    // "Dining · T4 · S2"; with seat 0 it stops at "T4".
    if (bill.tableNumber && *bill.tableNumber != 0) v.chip += QStringLiteral(" · T%1").arg(*bill.tableNumber);
    if (bill.seatNumber && *bill.seatNumber != 0) v.chip += QStringLiteral(" · S%1").arg(*bill.seatNumber);
    const QString orderId = utils::trimmed(bill.orderId);
    if (!orderId.isEmpty()) v.orderLine = QStringLiteral("Order: ") + orderId;
    v.dateLine = dateTimeText(bill.dateTime);
    if (bill.isCancelled) {
        QString banner = QStringLiteral("VOIDED");
        if (bill.cancelReason && !bill.cancelReason->isEmpty()) banner += QStringLiteral(" · ") + *bill.cancelReason;
        v.voidedBanner = banner;
    }
    for (const BillItem &item : bill.items) v.lines.push_back(lineOf(item, money));

    v.amounts.push_back({QStringLiteral("Subtotal"), money(bill.subtotal)});
    // The amount is negated so that the row reads as a deduction. A percent discount of 10 is
    // labelled "Discount (10%)".
    if (bill.discountAmount > 0) {
        QString label = QStringLiteral("Discount");
        if (bill.discountType == QStringLiteral("loyalty"))
            label = QStringLiteral("Reward");
        else if (bill.discountType == QStringLiteral("percent"))
            label += QStringLiteral(" (%1%)").arg(fmt::fixed(bill.discountValue, 0));
        v.amounts.push_back({label, money(-bill.discountAmount)});
    }
    // With split tax, 9 and 9 make two rows; otherwise they make one row of 18 under the region's
    // own tax name.
    if (region.splitTax) {
        v.amounts.push_back({QStringLiteral("CGST"), money(bill.cgst)});
        v.amounts.push_back({QStringLiteral("SGST"), money(bill.sgst)});
    } else {
        v.amounts.push_back({region.taxName, money(bill.cgst + bill.sgst)});
    }
    if (bill.zoneCharge > 0) {
        const QString zone = bill.zoneName.value_or(QString());
        v.amounts.push_back({zone.isEmpty() ? QStringLiteral("Zone Charge") : zone + QStringLiteral(" Charge"),
                             money(bill.zoneCharge)});
    }
    if (bill.deliveryCharge > 0) v.amounts.push_back({QStringLiteral("Delivery Charge"), money(bill.deliveryCharge)});
    if (bill.roundOff >= kCent) v.amounts.push_back({QStringLiteral("Round Off"), money(bill.roundOff)});
    v.amounts.push_back({QStringLiteral("GRAND TOTAL"), money(bill.total), true});

    // Reading buyerTrn without a check relies on isB2b() being true only when it is set.
    if (bill.isB2b())
        v.billTo = QStringLiteral("Bill To: %1 · TRN %2").arg(bill.buyerName.value_or(QString()), *bill.buyerTrn);

    // A split of 300 cash, 0 card and 200 credit gives two rows, cash and credit. Methods other
    // than Split and Credit get no payment rows; the badge alone names them.
    if (bill.paymentMethod == QLatin1String("Split")) {
        if (bill.splitCash > kCent) v.paymentRows.push_back({QStringLiteral("Paid — cash"), money(bill.splitCash)});
        if (bill.splitCard > kCent) v.paymentRows.push_back({QStringLiteral("Paid — card"), money(bill.splitCard)});
        if (bill.splitCredit > kCent)
            v.paymentRows.push_back({QStringLiteral("On credit (unpaid)"), money(bill.splitCredit)});
    } else if (bill.paymentMethod == QLatin1String("Credit")) {
        v.paymentRows.push_back({QStringLiteral("On credit (unpaid)"), money(bill.total)});
    }

    // Credit is tested first, so a split bill with a balance owing is not badged "PAID BY SPLIT";
    // a split without one is.
    if (bill.creditPortion() > kCent) {
        v.badge = bill.paymentMethod == QLatin1String("Split") ? QStringLiteral("PART PAID · BALANCE ON CREDIT")
                                                               : QStringLiteral("ON CREDIT · UNPAID");
        v.badgeTone = BadgeTone::credit;
    } else if (bill.paymentMethod == QLatin1String("Pending")) {
        v.badge = QStringLiteral("PAY AT COUNTER · UNPAID");
        v.badgeTone = BadgeTone::unpaid;
    } else {
        v.badge = QStringLiteral("PAID BY ") + bill.paymentMethod.toUpper();
        v.badgeTone = BadgeTone::paid;
    }
    if (bill.deliveryOtp && !bill.deliveryOtp->isEmpty()) v.otp = QStringLiteral("OTP ") + *bill.deliveryOtp;
    // Trimming only decides whether there is anything to show; the text itself goes in as stored.
    // The phone is treated alike.
    const QString address = utils::trimmed(bill.deliveryAddress);
    if (!address.isEmpty()) v.deliverTo = QStringLiteral("Deliver to: ") + *bill.deliveryAddress;
    const QString phone = utils::trimmed(bill.customerPhone);
    if (!phone.isEmpty()) v.phone = QStringLiteral("Phone: ") + *bill.customerPhone;
    v.canReprint = !bill.isCancelled;
    return v;
}

}  // namespace features::dashboard

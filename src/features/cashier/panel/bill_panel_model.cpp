/*
 * Derives the whole bill panel view in one pass, without writing to the cart or any other input.
 * BillPanelModel::derive sets the readiness flags first, then the set bar and lines, then the
 * money, and last the totals rows and buttons. The helpers read what earlier steps left in the
 * view: lines need the locked flag, rows need the computed totals, and buttons need readiness and
 * the unsent count. Moving a helper ahead of those steps would make it show default values. An
 * empty cart leaves before the rows and buttons are built.
 */
#include "features/cashier/panel/bill_panel_model.h"

#include "core/billing/bill_totals.h"
#include "core/utils/number_format.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"
#include "models/settings_rules.h"
#include "models/staff.h"

namespace features::cashier {

namespace {

// Order types are compared with these exact words, case included, and headerChip prints the cart's
// order type unchanged.
const QString kDining = QStringLiteral("Dining");
const QString kParcel = QStringLiteral("Parcel");
const QString kDelivery = QStringLiteral("Delivery");

// Settling comes before anything in the cart, so the chip names the bill's own table. Bill 1042 at
// table 5, seat 2 gives "SETTLING 1042 · T5 S2"; without a bill at hand only the word SETTLING
// appears.
PanelChip headerChip(const BillPanelInputs &in) {
    const CurrentOrder &cart = in.cart;
    if (in.settling) {
        QString text = QStringLiteral("SETTLING ");
        if (in.settlingBill) {
            text += in.settlingBill->billNumber;
            if (in.settlingBill->tableNumber) {
                text += QStringLiteral(" · T%1").arg(*in.settlingBill->tableNumber);
                if (in.settlingBill->seatNumber) text += QStringLiteral(" S%1").arg(*in.settlingBill->seatNumber);
            }
        }
        return {text, PanelTone::accent};
    }
    if (cart.orderType == kDining && !cart.tableNumber) return {QStringLiteral("Dining · no table"), PanelTone::amber};
    QString text = cart.orderType;
    if (cart.tableNumber) text += QStringLiteral(" T%1").arg(*cart.tableNumber);
    // Seat 0 is left off the chip, though derive still counts it as a chosen seat.
    if (cart.seatNumber && *cart.seatNumber != 0) text += QStringLiteral(" S%1").arg(*cart.seatNumber);
    return {text, cart.orderType == kParcel ? PanelTone::orange : PanelTone::blue};
}

QString joined(const std::vector<AddOn> &addOns) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(addOns.size()));
    for (const AddOn &a : addOns) names << a.name;
    return names.join(QStringLiteral(", "));
}

// Builds one row of the active set. The key comes from the line alone, so equal lines in two sets
// share one sent count and both show as in the kitchen.
LineRowView lineRow(const BillItem &line, const KitchenSent &sent, bool locked) {
    LineRowView row;
    row.key = lineKeyOf(line);
    row.line = line;
    row.veg = line.isVeg;
    row.name = line.displayName();
    if (!line.addOns.empty()) row.addOns = QStringLiteral("+ ") + joined(line.addOns);
    if (!line.comboComponents.isEmpty()) row.combo = line.comboComponents.join(QStringLiteral(" + "));
    const QString note = line.note.value_or(QString()).trimmed();
    if (!note.isEmpty()) row.note = QStringLiteral("* ") + note;
    row.quantity = line.quantity;
    // Add-ons are charged per unit: price 120 with add-ons of 30 and quantity 2 gives 300.
    row.amount = (line.price + line.addOnsUnitTotal()) * static_cast<double>(line.quantity);
    row.inKitchen = sent.value(row.key, 0) > 0;
    // One sent unit is enough to stop the swipe, even when more of the line is still unsent.
    row.canSwipe = !locked && !row.inKitchen;
    return row;
}

QString percentText(double part) {
    return fmt::fixed(part, 1);
}

// The prefix goes into the text only; the discount row shows "-" but its amount stays positive.
void addRow(BillPanelView &v, TotalKind kind, QString label, double amount, const RegionConfig &region,
            const QString &prefix = {}) {
    v.totalRows.push_back({kind, std::move(label), amount, prefix + region.moneyWithPaise(amount)});
}

// Appends the rows in display order, so the sequence of calls here matters. Subtotal, discount,
// zone charge, totals and the inclusive flag must already be in the view.
void totalsRows(BillPanelView &v, const BillPanelInputs &in, const RegionConfig &region, double firstPart,
                double secondPart, const QString &zoneLabel) {
    const CurrentOrder &cart = in.cart;
    addRow(v, TotalKind::subtotal, QStringLiteral("Subtotal"), v.subtotal, region);
    // The computed amount decides, not the discount type: a discount that comes to 0 still shows
    // the "Add discount" row.
    if (v.discount > 0) {
        const bool loyalty = cart.discountType == QStringLiteral("loyalty");
        QString label = loyalty ? QStringLiteral("Reward") : QStringLiteral("Discount");
        if (cart.discountType == QStringLiteral("percent"))
            label += QStringLiteral(" (%1%)").arg(fmt::compactAmount(cart.discountValue));
        const QString reason = cart.discountReason.value_or(QString());
        if (!reason.isEmpty()) label += QStringLiteral(" · ") + reason;
        addRow(v, TotalKind::discount, label, v.discount, region, QStringLiteral("-"));
    } else {
        v.totalRows.push_back({TotalKind::addDiscount, QStringLiteral("Add discount"), std::nullopt, QString()});
    }
    // Tax on top of the prices is listed before TOTAL. Tax already inside them is listed after it,
    // so that it doesn't read as another charge.
    if (!v.inclusive) {
        if (region.splitTax) {
            addRow(v, TotalKind::cgst, QStringLiteral("CGST (%1%)").arg(percentText(firstPart)), v.totals.cgst, region);
            addRow(v, TotalKind::sgst, QStringLiteral("SGST (%1%)").arg(percentText(secondPart)), v.totals.sgst,
                   region);
        } else {
            // Outside a split region the cgst field carries the whole tax, and firstPart is the
            // full rate.
            addRow(v, TotalKind::tax, QStringLiteral("%1 (%2%)").arg(region.taxName, percentText(firstPart)),
                   v.totals.cgst, region);
        }
    }
    if (v.zoneCharge > 0) addRow(v, TotalKind::zoneCharge, zoneLabel + QStringLiteral(" Charge"), v.zoneCharge, region);
    // Anything under half a hundredth would print as zero, so it gets no row.
    if (v.totals.roundOff >= 0.005)
        addRow(v, TotalKind::roundOff, QStringLiteral("Round Off"), v.totals.roundOff, region);
    addRow(v, TotalKind::total, QStringLiteral("TOTAL"), v.totals.total, region);
    if (v.inclusive)
        addRow(v, TotalKind::includedTax, QStringLiteral("Incl. %1 (%2%)").arg(region.taxName, percentText(firstPart)),
               v.totals.cgst, region);
}

// Disabling a button replaces its tint with grey; a caller that wants the colour kept must set it
// again afterwards.
ActionView button(bool shown, bool enabled, QString label, PanelTone tint = PanelTone::accent, bool spinner = false) {
    return {shown, enabled, std::move(label), spinner, enabled ? tint : PanelTone::grey};
}

void buttons(BillPanelView &v, const BillPanelInputs &in, const RegionConfig &region) {
    const CurrentOrder &cart = in.cart;
    const bool inFlight = in.sendInFlight;
    const bool quick = in.settings.quickBill;
    v.preBill = button(true, v.tableReady, QStringLiteral("PRE-BILL"), PanelTone::secondary);
    v.split = button(true, v.tableReady && cart.orderType != kDelivery && !in.settling, QStringLiteral("SPLIT"),
                     PanelTone::secondary);
    // Readiness decides whether this button is shown at all, so it never appears disabled.
    v.saveOnly = button(quick && cart.orderType != kDelivery && v.ready, true, QStringLiteral("SAVE ONLY"));

    const int64_t unsent = v.unsentUnits;
    if (cart.orderType == kDining && !in.settling) {
        QString label = inFlight     ? QStringLiteral("Sending…")
                        : unsent > 0 ? QStringLiteral("KOT · %1 new").arg(unsent)
                                     : QStringLiteral("✓ SENT");
        v.sendKot = button(true, unsent > 0 && !inFlight, label, PanelTone::orange, inFlight);
        // Everything sent is a finished state, so the orange that button() just replaced is put
        // back. While a send is running the button stays grey with its spinner.
        if (!inFlight && unsent == 0) v.sendKot.tint = PanelTone::orange;
    } else if (cart.orderType == kParcel && !in.linkedKitchenOrders && !in.parcelOrderId && !in.settling) {
        // Requiring a fired KOT here also guards the read of its number below. With KOT 12 fired
        // and 2 units added since, the label becomes "SEND KOT · +2".
        const bool allSent = in.kotFired && unsent == 0;
        QString label = inFlight       ? QStringLiteral("Sending…")
                        : allSent      ? QStringLiteral("KOT · #%1").arg(in.kotFired->number)
                        : !in.kotFired ? QStringLiteral("SEND KOT")
                                       : QStringLiteral("SEND KOT · +%1").arg(unsent);
        v.sendKot = button(true, !allSent && !inFlight, label, PanelTone::orange, inFlight);
        if (!inFlight && allSent) v.sendKot.tint = PanelTone::orange;
    }

    if (quick) {
        v.billButton = button(true, v.ready, QStringLiteral("QUICK BILL · ") + region.money(v.totals.total));
    } else {
        const bool delivery = cart.orderType == kDelivery && !in.settling;
        // A payment method is required except for delivery, which is blocked during a send
        // instead. A delivery being settled follows the ordinary rule. The quick bill above checks
        // readiness alone.
        const bool enabled = v.ready && !(delivery && inFlight) && (cart.paymentMethod.has_value() || delivery);
        const QString label = !delivery  ? QStringLiteral("PRINT BILL")
                              : inFlight ? QStringLiteral("SENDING…")
                                         : QStringLiteral("SEND DELIVERY");
        v.billButton = button(true, enabled, label, PanelTone::accent, delivery && inFlight);
    }
    v.clear = button(true, true, QStringLiteral("CLEAR"), PanelTone::red);
}

}  // namespace

// Units are summed per key before the kitchen's count is taken off. A line with 2 units in a set
// times 3 and 1 unit in a single set makes 7; with 4 in the kitchen, 3 are unsent. Subtracting set
// by set would take the 4 off twice and give 2.
int64_t unsentUnitsOf(const CurrentOrder &cart, const KitchenSent &kitchenSent) {
    QHash<QString, int64_t> units;
    for (const ParcelSet &set : cart.parcelSets)
        for (const BillItem &line : set.items) units[lineKeyOf(line)] += line.quantity * set.parcelQty;
    int64_t unsent = 0;
    for (auto it = units.cbegin(); it != units.cend(); ++it) {
        const int64_t left = it.value() - kitchenSent.value(it.key(), 0);
        // A surplus in the kitchen for one key must not cancel unsent units of another.
        if (left > 0) unsent += left;
    }
    return unsent;
}

BillPanelView BillPanelModel::derive(const BillPanelInputs &in) {
    const CurrentOrder &cart = in.cart;
    const RestaurantSettings &settings = in.settings;
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    BillPanelView v;

    v.locked = in.kotFired.has_value() || in.settling;
    v.empty = cart.isEmpty();
    const bool seated = cart.tableNumber.has_value() && cart.seatNumber.has_value();
    // The partner check applies to every order, settling included. tableReady below leaves it out,
    // so PRE-BILL can be enabled while billing is not.
    v.ready =
        (in.settling || cart.orderType == kParcel || cart.orderType == kDelivery || seated) && cart.aggregatorReady();
    v.tableReady = in.settling || cart.orderType != kDining || seated;
    v.header = headerChip(in);

    // Parcel sets.
    v.activeSetIndex = cart.activeSetIndex;
    const ParcelSet &active = cart.activeSet();
    v.activeSetQty = active.parcelQty;
    if (cart.orderType == kParcel) {
        v.showSetBar = true;
        v.sets.reserve(cart.parcelSets.size());
        for (std::size_t i = 0; i < cart.parcelSets.size(); ++i) {
            const ParcelSet &set = cart.parcelSets[i];
            v.sets.push_back({QStringLiteral("Set %1").arg(i + 1),
                              set.parcelQty > 1 ? QStringLiteral("×%1").arg(set.parcelQty) : QString(),
                              static_cast<int64_t>(i) == cart.activeSetIndex});
        }
        v.longPressRemovesSet = cart.parcelSets.size() >= 2;
        v.showSetQty = !active.isEmpty();
        v.setQtyText = QStringLiteral("%1P").arg(active.parcelQty);
    }
    v.voice = in.voice;

    // Lines of the active set.
    if (active.isEmpty()) {
        v.emptyHint = QStringLiteral("Add items to Set %1").arg(cart.activeSetIndex + 1);
    } else {
        v.lines.reserve(active.items.size());
        for (const BillItem &line : active.items) v.lines.push_back(lineRow(line, in.kitchenSent, v.locked));
    }

    // Totals.
    v.subtotal = cart.subtotal();
    v.discount = cart.discountAmountFor(v.subtotal);
    // A rate of 5 becomes 2.5 and 2.5 in a split region, otherwise 5 and 0.
    const double firstPart = region.splitTax ? settings.gstPercentage / 2 : settings.gstPercentage;
    const double secondPart = region.splitTax ? settings.gstPercentage / 2 : 0;
    // The table on the bill being settled wins over the cart's, so the zone follows the bill.
    const std::optional<int64_t> billingTable =
        in.settlingBill && in.settlingBill->tableNumber ? in.settlingBill->tableNumber : cart.tableNumber;
    const Zone *zone = nullptr;
    if (billingTable && *billingTable >= 1) {
        auto it = in.zones.constFind(*billingTable);
        if (it != in.zones.cend()) zone = &it.value();
    }
    QString zoneLabel = QStringLiteral("Zone");
    // A zone found for the table is charged afresh: subtotal 1000 less discount 100 is charged on
    // 900. Only when none is found does the bill's stored charge apply, and a blank stored name
    // keeps the label "Zone".
    if (zone) {
        v.zoneCharge = zone->chargeOn(v.subtotal - v.discount);
        zoneLabel = zone->name;
    } else if (in.settlingBill) {
        v.zoneCharge = in.settlingBill->zoneCharge;
        const QString stored = in.settlingBill->zoneName.value_or(QString()).trimmed();
        if (!stored.isEmpty()) zoneLabel = stored;
    }
    const std::optional<QString> channel =
        in.settlingBill && in.settlingBill->channel ? in.settlingBill->channel : cart.channel;
    v.totals = billing::billTotalsFor(
        settings, {.subtotal = v.subtotal, .discount = v.discount, .zoneCharge = v.zoneCharge, .channel = channel});
    // The tax counts as included only where the totals treated it so (never in a split region).
    v.inclusive = v.totals.vatInclusive;
    v.unsentUnits = unsentUnitsOf(cart, in.kitchenSent);
    // The totals and unsent count are filled even for an empty cart; the rows, partner hint and
    // buttons keep their hidden defaults.
    if (v.empty) return v;

    totalsRows(v, in, region, firstPart, secondPart, zoneLabel);
    // A loyalty reward can't be edited in the sheet, yet it can still be removed while it is above
    // 0.
    v.discountOpensSheet = cart.discountType != QStringLiteral("loyalty");
    v.discountClosable = v.discount > 0;

    if (cart.isAggregatorOrder()) {
        v.partnerHint = true;
        v.partnerTitle = OrderChannel::label(cart.channel.value_or(QString())) + QStringLiteral(" Settlement");
        // A reference made only of spaces counts as missing.
        const QString ref = cart.aggregatorRef.value_or(QString()).trimmed();
        v.partnerRefMissing = ref.isEmpty();
        v.partnerRef = ref.isEmpty() ? QStringLiteral("Tap Online above to enter the order ref")
                                     : QStringLiteral("Ref %1  ·  not counted in the cash drawer").arg(ref);
    }
    buttons(v, in, region);
    return v;
}

}  // namespace features::cashier

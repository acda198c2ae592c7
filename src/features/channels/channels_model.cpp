/*
 * Holds the rules and wording of the online channel, charge and settlement screens as functions
 * without state. Settings and rows come in as constant references, and results go back as texts,
 * lists, small structs or a changed copy, so storing them is up to the caller. Field texts come in
 * pairs, one function writing the opening text and another parsing what was typed. The partner
 * lists all rest on OrderChannel::aggregators, which decides which stored ids count as partners.
 */
#include "features/channels/channels_model.h"

#include "core/region/region_config.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"
#include "models/order_status.h"
#include "models/settings_rules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace features::channels {

// Repeated ids are kept once, at their first position, and ids that are not aggregators are passed
// over.
QStringList partnersOn(const RestaurantSettings &settings) {
    QStringList on;
    for (const QString &id : settings.enabledChannels)
        if (OrderChannel::aggregators().contains(id) && !on.contains(id)) on.append(id);
    return on;
}

// Starts from the cleaned list, so the result has no duplicates. Turning on a partner that is
// already on keeps its place, and turning off one that is absent changes nothing.
QStringList enabledAfter(const RestaurantSettings &settings, const QString &partner, bool on) {
    QStringList list = partnersOn(settings);
    if (on && !list.contains(partner)) list.append(partner);
    if (!on) list.removeAll(partner);
    return list;
}

QString partnersFooter(const RestaurantSettings &settings) {
    const QStringList on = partnersOn(settings);
    if (on.isEmpty()) return QStringLiteral("No partner is on yet, so the cashier sees no channel picker.");
    QStringList labels;
    for (const QString &id : on) labels.append(OrderChannel::label(id));
    return QStringLiteral("%1 on: %2.").arg(on.size()).arg(labels.join(QStringLiteral(", ")));
}

QString rateText(double rate) {
    // Fixed format keeps a whole rate free of decimals and of an exponent, which the general
    // format may use.
    if (std::trunc(rate) == rate) return QString::number(rate, 'f', 0);
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

QString commissionSubtitle(const RestaurantSettings &settings, const QString &partner) {
    const double rate = commissionFor(settings, partner);
    return rate > 0 ? rateText(rate) + QStringLiteral("% commission") : QStringLiteral("No commission set");
}

VatMode vatModeOf(const QStringList &channelVatMode, const QString &partner) {
    for (const QString &entry : channelVatMode) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // Covers both a missing colon (-1) and an empty key (0).
        if (colon <= 0) continue;
        if (entry.left(colon).trimmed() != partner) continue;
        // The first match settles it, even with an empty value: for partner p, "p:" gives
        // exclusive, not the shop's setting. Following the shop therefore means having no usable
        // entry at all.
        return entry.mid(colon + 1).trimmed() == QLatin1String("1") ? VatMode::inclusive : VatMode::exclusive;
    }
    return VatMode::followShop;
}

// An empty result stands for having no choice of its own, which differs from false, an explicit
// exclusive.
std::optional<bool> inclusiveOf(VatMode mode) {
    switch (mode) {
    case VatMode::inclusive:
        return true;
    case VatMode::exclusive:
        return false;
    case VatMode::followShop:
        break;
    }
    return std::nullopt;
}

// The first option also spells out what following the shop means now: with tax name VAT and
// inclusive shop prices it reads "Follow shop setting (prices include VAT)".
QStringList vatModeTexts(const RestaurantSettings &settings, const QString &taxName) {
    const QString shop = settings.vatInclusive ? QStringLiteral("prices include ") + taxName
                                               : taxName + QStringLiteral(" added on top");
    return {QStringLiteral("Follow shop setting (") + shop + QLatin1Char(')'),
            QStringLiteral("Prices include ") + taxName, taxName + QStringLiteral(" added on top")};
}

QString deductionFooter(const RestaurantSettings &settings, const QString &partner) {
    const double rate = commissionFor(settings, partner);
    qsizetype charges = 0;
    for (const ChannelCharge &charge : ChannelCharge::decodeAll(settings.channelCharges))
        if (charge.channel == partner) ++charges;
    // Either part alone is enough for a footer: no rate and two charges gives "Currently deducting
    // no commission and 2 other charges."
    if (!(rate > 0) && charges == 0) return {};
    QString text = QStringLiteral("Currently deducting ") +
                   (rate > 0 ? rateText(rate) + QStringLiteral("% commission") : QStringLiteral("no commission"));
    if (charges >= 1)
        text += QStringLiteral(" and %1 other charge%2").arg(charges).arg(charges == 1 ? QString() : QStringLiteral("s"));
    return text + QLatin1Char('.');
}

QStringList chargesSheetPartners(const RestaurantSettings &settings) {
    const std::vector<ChannelCharge> charges = ChannelCharge::decodeAll(settings.channelCharges);
    QStringList partners;
    for (const QString &id : OrderChannel::aggregators()) {
        const bool charged =
            std::any_of(charges.begin(), charges.end(), [&](const ChannelCharge &c) { return c.channel == id; });
        // A partner that is switched off stays listed while it has a stored charge, so that charge
        // can still be edited. Looping over the aggregators, not the settings, gives the fixed
        // order.
        if (settings.enabledChannels.contains(id) || charged) partners.append(id);
    }
    return partners;
}

QString rateFieldText(double rate) { return rate > 0 ? rateText(rate) : QString(); }

double rateOfField(const QString &text) {
    bool ok = false;
    const double rate = text.trimmed().toDouble(&ok);
    return ok ? rate : 0;
}

bool isPercentBasis(ChargeBasis basis) {
    return basis == ChargeBasis::percentOfGross || basis == ChargeBasis::percentOfCommission;
}

QStringList chargeBasisLabels() {
    return {QStringLiteral("% of sales"), QStringLiteral("% of commission"), QStringLiteral("Per order"),
            QStringLiteral("Per week")};
}

QString chargeBasisHelp(ChargeBasis basis) {
    switch (basis) {
    case ChargeBasis::percentOfGross:
        return QStringLiteral("Worked out on the week’s gross sales.");
    case ChargeBasis::percentOfCommission:
        return QStringLiteral("Worked out on the commission, not on sales — this is how VAT on commission is charged.");
    case ChargeBasis::perOrder:
        return QStringLiteral("Multiplied by the number of orders that week.");
    case ChargeBasis::flatPerWeek:
        return QStringLiteral("Deducted once per week, whatever the order count.");
    }
    // Reached only by a value outside the enumerators; leaving out a default lets the compiler
    // warn when a new basis has no text.
    return {};
}

QString chargeValueText(const std::optional<ChannelCharge> &charge) {
    if (!charge || charge->value == 0) return {};
    const double value = charge->value;
    // Fractions are handled before the basis is looked at, so an amount of 12.5 opens as "12.5",
    // while 30 opens as "30.00".
    if (std::trunc(value) != value) return QString::number(value, 'g', QLocale::FloatingPointShortest);
    return isPercentBasis(charge->basis) ? QString::number(value, 'f', 1) : fmt::fixed(value, 2);
}

// Moving between the two percentages keeps the number. Moving from a percentage to an amount drops
// it, since 5 would turn from 5% into a sum of money.
bool basisChangeClearsValue(ChargeBasis from, ChargeBasis to) { return isPercentBasis(from) != isPercentBasis(to); }

// Checks run in order and the first failure is the one reported: name, then amount, then the
// percentage limit. Exactly one of the message and the charge is filled in.
ChargeCheck checkCharge(const QString &channel, const QString &name, const QString &valueText, ChargeBasis basis) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return {QStringLiteral("Give the charge a name"), std::nullopt};
    bool ok = false;
    double value = valueText.trimmed().toDouble(&ok);
    if (!ok) value = 0;
    // Text that is no number was set to 0 above and gets this same message. Written as a negated
    // comparison, the test also rejects NaN, which a plain "value <= 0" would let through.
    if (!(value > 0)) return {QStringLiteral("Enter an amount above zero"), std::nullopt};
    // Exactly 100 passes, and the limit does not apply to money: 150 per order is accepted.
    if (isPercentBasis(basis) && value > 100) return {QStringLiteral("A percentage cannot be over 100"), std::nullopt};
    return {QString(), ChannelCharge{channel, trimmed, basis, value}};
}

// Only the two money bases are worded here, to use the region's own formatting; percentages are
// left to the charge's describe.
QString chargeDescription(const ChannelCharge &charge, const RegionConfig &region) {
    switch (charge.basis) {
        case ChargeBasis::perOrder:
            return region.moneyWithPaise(charge.value) + QStringLiteral(" per order");
        case ChargeBasis::flatPerWeek:
            return region.moneyWithPaise(charge.value) + QStringLiteral(" per week");
        case ChargeBasis::percentOfGross:
        case ChargeBasis::percentOfCommission:
            break;
    }
    return charge.describe(region.currencyCode);
}

QString noChargesText(const QString &partner) {
    return QStringLiteral("None yet. Add the fees ") + OrderChannel::label(partner) +
           QStringLiteral(" takes on top of commission — marketing, per-order fees, VAT on the commission, a "
                          "weekly subscription.");
}

SettlementVerdict verdictOf(const ChannelSettlement &row) {
    // A missing received amount counts as 0. An expected 10000 against 10250 received gives 250,
    // shown as "OVER BY" unless isShort says otherwise.
    const int64_t difference = row.actualReceivedFils.value_or(0) - row.expectedPayoutFils;
    const int64_t size = difference < 0 ? -difference : difference;
    if (row.isShort()) return {QStringLiteral("SHORT BY"), size, VerdictTone::red};
    // Comes after isShort, so a negative difference it did not report counts as matched; the size
    // is still passed on and may not be zero.
    if (difference <= 0) return {QStringLiteral("MATCHED"), size, VerdictTone::green};
    return {QStringLiteral("OVER BY"), size, VerdictTone::amber};
}

QString driftText(const QString &amountText) {
    return QStringLiteral("Sales for this week have changed by ") + amountText +
           QStringLiteral(" since you reconciled it. The payout below is what you signed off on.");
}

EmptyNote emptyWeekNote(const RestaurantSettings &settings) {
    // Partners being on means the week is merely empty; otherwise the note points to the setting
    // that has to be changed first.
    if (!partnersOn(settings).isEmpty())
        return {QStringLiteral("receipt"), QStringLiteral("No online orders this week"),
                QStringLiteral("Rows appear here as soon as an online order is billed.")};
    return {QStringLiteral("storefront"), QStringLiteral("No online channel enabled"),
            QStringLiteral("Settings → Online Channels — turn on Talabat, Deliveroo, Careem or Noon to take manual "
                           "online orders.")};
}

std::optional<int64_t> receivedFilsOf(const QString &text) {
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    // An empty field means that no amount is recorded, which is not the same as a typed 0.
    if (!ok) return std::nullopt;
    return ChannelSettlement::filsOf(amount);
}

QString receivedFieldText(const ChannelSettlement &row) {
    if (!row.actualReceivedFils) return {};
    // Stored hundredths become a decimal text: 12345 opens as "123.45".
    return fmt::fixed(money::fromHundredths(*row.actualReceivedFils), 2);
}

// Leaves the given row untouched and returns a changed copy. The time is handed in, so the result
// depends only on the arguments.
ChannelSettlement reconciled(const ChannelSettlement &row, const QString &amountText, const QString &noteText,
                             const QString &by, const DateTime &at) {
    ChannelSettlement::Changes changes;
    changes.actualReceivedFils = receivedFilsOf(amountText);
    const QString note = noteText.trimmed();
    // A note of nothing but spaces is stored as no note, not as an empty text.
    changes.note = note.isEmpty() ? std::optional<QString>() : std::optional<QString>(note);
    changes.reconciledBy = by;
    changes.reconciledAt = at;
    return row.copyWith(changes);
}

}  // namespace features::channels

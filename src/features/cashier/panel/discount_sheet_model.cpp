/*
 * Holds a discount while it is being edited and decides whether it may be applied. The typed text
 * is filtered and kept as text; the amount, preview and checks are computed from it on demand, so
 * they cannot go stale. Settings, zone, channel and subtotal are fixed at construction, and
 * changing the kind or value clears the last error.
 */
#include "features/cashier/panel/discount_sheet_model.h"

#include "core/billing/bill_totals.h"
#include "core/region/region_config.h"
#include "core/security/void_pin.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"
#include "features/cashier/order/current_order.h"
#include "features/cashier/panel/payment_model.h"
#include "models/settings_rules.h"

#include <QRegularExpression>

#include <algorithm>

namespace features::cashier {

DiscountSheetModel::DiscountSheetModel(const CurrentOrder &cart, const RestaurantSettings &settings,
                                       std::optional<Zone> zone, double subtotal)
    : settings_(settings), zone_(std::move(zone)), channel_(cart.channel), subtotal_(subtotal) {
    const QString type = cart.discountType.value_or(QString());
    // An unknown type leaves the default "percent" in place, yet still counts as an existing
    // discount below.
    if (type == QStringLiteral("percent") || type == QStringLiteral("flat")) kind_ = type;
    hadDiscount_ = cart.discountType.has_value();
    if (hadDiscount_) valueText_ = fmt::compactAmount(cart.discountValue);
    reason_ = cart.discountReason.value_or(QString());
}

QString DiscountSheetModel::filterValue(const QString &text) {
    // Each part of the pattern is optional, so it matches any input, if need be with an empty
    // result: "1.2.3" gives "1.2" and "abc" gives "".
    static const QRegularExpression prefix(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    return prefix.match(text).captured(0);
}

void DiscountSheetModel::setKind(const QString &kind) {
    kind_ = kind;
    error_.clear();
}

void DiscountSheetModel::setValueText(const QString &text) {
    valueText_ = filterValue(text);
    error_.clear();
}

void DiscountSheetModel::pickPercent(int n) {
    kind_ = QStringLiteral("percent");
    valueText_ = QString::number(n);
    error_.clear();
}

bool DiscountSheetModel::quickHighlighted(int n) const {
    return kind_ == QStringLiteral("percent") && parsedValue() == static_cast<double>(n);
}

double DiscountSheetModel::parsedValue() const {
    return readMoneyText(valueText_);
}

double DiscountSheetModel::discountFor(double value) const {
    // The product of subtotal and percent is already in hundredths: 19.99 * 15 = 299.85, rounded
    // to 300, gives 3.00.
    const double amount =
        kind_ == QStringLiteral("percent") ? money::fromHundredths(money::roundBinary(subtotal_ * value)) : value;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    return std::clamp(amount, 0.0, std::max(subtotal_, 0.0));
}

double DiscountSheetModel::totalAfter(double amount) const {
    // The zone charge is worked out on the discounted subtotal, so a discount can lower it too.
    const double zoneCharge = zone_ ? zone_->chargeOn(subtotal_ - amount) : 0;
    // The panel's computation, so the preview never disagrees with TOTAL.
    return billing::billTotalsFor(
               settings_, {.subtotal = subtotal_, .discount = amount, .zoneCharge = zoneCharge, .channel = channel_})
        .total;
}

QString DiscountSheetModel::preview() const {
    const double amount = discountFor(parsedValue());
    // Written as a negation so that NaN also gives an empty preview.
    if (!(amount > 0)) return {};
    const RegionConfig &region = RegionConfig::fromCountry(settings_.country);
    return QStringLiteral("You give -%1  ·  New total %2").arg(region.money(amount), region.money(totalAfter(amount)));
}

DiscountSheetModel::Check DiscountSheetModel::check() {
    const double v = parsedValue();
    if (v <= 0) {
        error_ = QStringLiteral("Enter a discount value");
        return Check::refused;
    }
    if (kind_ == QStringLiteral("percent") && v > 100) {
        error_ = QStringLiteral("Percent can't exceed 100");
        return Check::refused;
    }
    if (kind_ == QStringLiteral("flat") && v > subtotal_) {
        error_ = QStringLiteral("Can't exceed the subtotal (%1%2)")
                     .arg(RegionConfig::fromCountry(settings_.country).currencySymbol, fmt::compactAmount(subtotal_));
        return Check::refused;
    }
    const double amount = discountFor(v);
    // Flat amounts are converted as well, so one limit covers both kinds: 30 off 200 counts as
    // 15%. A zero subtotal gives 0 instead of a division by zero.
    const double percent = subtotal_ > 0 ? amount / subtotal_ * 100 : 0;
    // The small margin keeps floating-point noise from asking for a PIN at exactly the limit.
    if (VoidPin::isRequired(settings_.voidPinHash) && percent > settings_.maxDiscountPercent + 0.001)
        return Check::needsPin;
    return Check::ok;
}

QString DiscountSheetModel::pinMessage() const {
    return QStringLiteral("Discounts above %1% need the owner's Void PIN.")
        .arg(fmt::compactAmount(settings_.maxDiscountPercent));
}

}  // namespace features::cashier

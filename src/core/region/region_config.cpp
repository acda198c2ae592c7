/*
 * Builds the two regions' settings once and turns amounts, clock offsets and bill figures into
 * what the shop shows. The formatters pass the region's symbol and grouping to the fmt helpers and
 * differ mainly in decimals. The tax computation follows the region's flags, while the titles and
 * the UTC offset follow its country code. The instances are handed out as const, so callers share
 * them without copying.
 */
#include "core/region/region_config.h"

#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"

#include <cmath>

// The instance is built on the first call and never deleted, so references to it stay valid until
// the process ends. The number and flag fields have no default values, so each must be set here;
// one left out would hold an indeterminate value.
const RegionConfig &RegionConfig::india() {
    static const RegionConfig *r = [] {
        auto *c = new RegionConfig;
        c->country = QStringLiteral("IN");
        c->currencySymbol = QStringLiteral("₹");
        c->currencyCode = QStringLiteral("INR");
        c->currencyShort = QStringLiteral("Rs");
        c->decimalDigits = 0;
        c->numberLocale = QStringLiteral("en_IN");
        c->splitTax = true;
        c->taxName = QStringLiteral("GST");
        c->taxIdLabel = QStringLiteral("GSTIN");
        c->invoiceTitle = QString();
        c->roundUpTotal = true;
        c->upiEnabled = true;
        c->dialCode = QStringLiteral("91");
        c->mobileDigits = 10;
        c->timeZoneName = QStringLiteral("Asia/Kolkata");
        return c;
    }();
    return *r;
}

const RegionConfig &RegionConfig::uae() {
    static const RegionConfig *r = [] {
        auto *c = new RegionConfig;
        c->country = QStringLiteral("AE");
        // The blank is the gap before the digits, since the symbol goes straight before the
        // amount.
        c->currencySymbol = QStringLiteral("AED ");
        c->currencyCode = QStringLiteral("AED");
        c->currencyShort = QStringLiteral("AED");
        c->decimalDigits = 2;
        c->numberLocale = QStringLiteral("en");
        c->splitTax = false;
        c->taxName = QStringLiteral("VAT");
        c->taxIdLabel = QStringLiteral("TRN");
        c->invoiceTitle = QStringLiteral("TAX INVOICE");
        c->roundUpTotal = false;
        c->upiEnabled = false;
        c->dialCode = QStringLiteral("971");
        c->mobileDigits = 9;
        c->timeZoneName = QStringLiteral("Asia/Dubai");
        return c;
    }();
    return *r;
}

const RegionConfig &RegionConfig::fromCountry(const QString &code) {
    return code == QLatin1String("AE") ? uae() : india();
}

namespace {

fmt::Grouping groupingOf(const QString &numberLocale) {
    return numberLocale == QLatin1String("en_IN") ? fmt::Grouping::Indian : fmt::Grouping::International;
}

}  // namespace

QString RegionConfig::money(double amount, bool showSymbol) const {
    return fmt::currency(amount, showSymbol ? currencySymbol : QString(), decimalDigits, groupingOf(numberLocale))
        .trimmed();
}

// Formats with two decimals first and then looks at the text: 13.75 gives "₹13.75" and is kept,
// while 578 gives "₹578.00" and falls back to money().
QString RegionConfig::moneyWithPaise(double amount) const {
    if (decimalDigits > 0) return money(amount);
    const QString exact = fmt::currency(amount, currencySymbol, 2, groupingOf(numberLocale)).trimmed();
    return exact.endsWith(QLatin1String(".00")) ? money(amount) : exact;
}

QString RegionConfig::wholeMoney(double amount) const {
    return fmt::currency(amount, currencySymbol, 0, groupingOf(numberLocale)).trimmed();
}

QString RegionConfig::moneyWithDecimals(double amount) const {
    return fmt::currency(amount, currencySymbol, 2, groupingOf(numberLocale)).trimmed();
}

QString RegionConfig::compactMoney(double amount) const {
    return fmt::currency(amount, currencySymbol, std::trunc(amount) == amount ? 0 : 2, groupingOf(numberLocale));
}

QString RegionConfig::messageMoney(double amount) const {
    return fmt::currency(amount, currencySymbol, std::trunc(amount) == amount ? 0 : 2, fmt::Grouping::None);
}

QString RegionConfig::messageWholeMoney(double amount) const {
    return fmt::currency(amount, currencySymbol, 0, fmt::Grouping::None);
}

// The symbol is trimmed because a blank is added here; "AED " would otherwise give two. In India
// the amount is rounded before formatting, so 123456.7 is shown as 123457.
QString RegionConfig::reportMoney(double amount) const {
    const double shown = decimalDigits == 0 ? double(money::roundBinary(amount)) : amount;
    return currencySymbol.trimmed() + QLatin1Char(' ') + fmt::upToDecimals(shown, 3, groupingOf(numberLocale));
}

QString RegionConfig::sessionNoun() const {
    return country == QLatin1String("AE") ? QStringLiteral("Shift") : QStringLiteral("Day");
}

QString RegionConfig::zReportTitle() const {
    return country == QLatin1String("AE") ? QStringLiteral("SHIFT REPORT") : QStringLiteral("Z-REPORT / DAY CLOSE");
}

// These are 4 * 60 and 5 * 60 + 30. Constants are enough because neither region observes daylight
// saving time.
int RegionConfig::shopOffsetMinutes() const {
    return country == QLatin1String("AE") ? 240 : 330;
}

bool RegionConfig::deviceClockMismatched() const {
    return DateTime::now().timeZoneOffsetMinutes() != shopOffsetMinutes();
}

// The sign is taken off first because / and % of a negative number would both give negative parts.
// For -210, a is 210, which splits into 3 and 30 and gives "-03:30".
QString RegionConfig::formatOffset(int offsetMinutes) {
    const int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return QStringLiteral("%1%2:%3")
        .arg(offsetMinutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(a / 60, 2, 10, QLatin1Char('0'))
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

QString RegionConfig::deviceClockWarningText() const {
    if (!deviceClockMismatched()) return QString();
    return QStringLiteral(
               "This device's clock is set to %1, but the shop is on %2. Sales rung late in the evening can land "
               "on the wrong day. Fix the date & time settings on this device.")
        .arg(formatOffset(DateTime::now().timeZoneOffsetMinutes()), formatOffset(shopOffsetMinutes()));
}

BillTotals computeBillTotals(const RegionConfig &region, bool vatInclusive, double subtotal, double taxPercent,
                             double discountAmount, double zoneCharge, double deliveryCharge) {
    const bool inclusive = vatInclusive && !region.splitTax;
    // With a split tax, delivery is not taxed; otherwise a positive delivery charge joins the
    // taxed base. Either way the charge itself is added to the total below.
    const double taxedDelivery = region.splitTax ? 0.0 : (deliveryCharge > 0 ? deliveryCharge : 0.0);
    const double base = (subtotal - discountAmount + zoneCharge) + taxedDelivery;
    BillTotals t;
    if (region.splitTax) {
        t.cgst = base * (taxPercent / 2) / 100;
        t.sgst = t.cgst;
    } else if (inclusive) {
        // An inclusive price already contains the tax, so it is taken out of the base: 105 at 5
        // percent gives 105 * 5 / 105 = 5. Nothing is added to the total for it, or it would count
        // twice.
        t.cgst = base * taxPercent / (taxPercent + 100);
    } else {
        t.cgst = base * taxPercent / 100;
    }
    const double taxAdded = inclusive ? 0.0 : t.cgst + t.sgst;
    const int64_t h =
        money::roundBinary(((((subtotal - discountAmount) + taxAdded) + zoneCharge) + deliveryCharge) * 100);
    // The round-up is done on whole hundredths to keep it in integer arithmetic: 550 plus 5
    // percent is 57750, (57750 + 99) / 100 is 578, so the total is 578 and the round-off 0.50. An
    // already whole 57800 stays as it is.
    const int64_t finalH = region.roundUpTotal ? ((h + 99) / 100) * 100 : h;
    t.roundOff = static_cast<double>(finalH - h) / 100;
    t.total = static_cast<double>(finalH) / 100;
    t.vatInclusive = inclusive;
    return t;
}

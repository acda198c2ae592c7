/*
 * Converts the tax rate between number and field text, checks what was typed and words the lines
 * that explain it. Checking and preview parse through the same helper but part ways on unreadable
 * text: the check reports an error, the preview counts it as 5.
 */
#include "features/settings/tax_settings_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"

#include <QLocale>

#include <cmath>

namespace features::settings {

namespace {
std::optional<double> rateOf(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}
}  // namespace

QString taxPercentFieldText(double percent) {
    QString text = QString::number(percent, 'f', QLocale::FloatingPointShortest);
    // A whole rate comes out bare, so 5 becomes "5.0" while 12.5 stays "12.5".
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

double taxPercentOrDefault(const QString &text) {
    return rateOf(text).value_or(5.0);
}

std::optional<QString> taxPercentError(const QString &text) {
    const std::optional<double> rate = rateOf(text);
    // Both ends are allowed, and empty text fails because it has no rate.
    if (rate && *rate >= 0 && *rate <= 28) return std::nullopt;
    return QStringLiteral("Enter a value between 0 and 28");
}

QString taxSplitLine(const RegionConfig &region, const QString &text) {
    const double rate = taxPercentOrDefault(text);
    if (region.splitTax) {
        // A rate of 5 reads "CGST: 2.5% + SGST: 2.5%".
        const QString half = fmt::fixed(rate / 2, 1);
        return QStringLiteral("CGST: %1% + SGST: %1%").arg(half);
    }
    return QStringLiteral("%1 %2% — single line on bills").arg(region.taxName, fmt::fixed(rate, 1));
}

QString vatInclusiveSubtitle(bool inclusive) {
    return inclusive ? QStringLiteral(
                           "Menu prices already include VAT — the invoice shows the VAT amount contained in "
                           "the price.")
                     : QStringLiteral("VAT is ADDED on top of the menu price.");
}

}  // namespace features::settings

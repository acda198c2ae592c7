#pragma once

// What the "Tax Configuration" page shows and accepts.

#include <QString>

#include <optional>

class RegionConfig;

namespace features::settings {

// The stored rate as the field shows it first: shortest form, at least one decimal ("5.0", "12.5").
QString taxPercentFieldText(double percent);
// The field's text as a rate; 5 for a text that is not a number.
double taxPercentOrDefault(const QString &text);
// The validator's message, or none for a rate from 0 to 28.
std::optional<QString> taxPercentError(const QString &text);
// The line under the field: the two halves in India, one VAT line in the Emirates.
QString taxSplitLine(const RegionConfig &region, const QString &text);
// The prices-include switch's subtitle.
QString vatInclusiveSubtitle(bool inclusive);

}  // namespace features::settings

/*
 * Words the limit messages from the constants the range checks use, so both change together.
 */
#include "core/region/figure_bounds.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"

namespace bounds {

QString amountLimitText(const RegionConfig &region) {
    return QStringLiteral("Amount can be at most ") + region.wholeMoney(kMaxAmount);
}

QString quantityLimitText(const RegionConfig &region) {
    // Only "en_IN" groups as 1,00,000; any other locale gives 100,000.
    const auto grouping =
        region.numberLocale == QLatin1String("en_IN") ? fmt::Grouping::Indian : fmt::Grouping::International;
    return QStringLiteral("Quantity can be at most ") + fmt::number(kMaxQuantity, 0, grouping);
}

}  // namespace bounds

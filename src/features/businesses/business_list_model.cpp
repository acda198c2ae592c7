/*
 * Marks businesses whose id equals the trimmed active id, keeping their order; an empty active id
 * matches the root business.
 */
#include "features/businesses/business_list_model.h"

namespace features::businesses {

std::vector<BusinessRow> businessRows(const std::vector<BusinessInfo> &businesses, const QString &activeId) {
    std::vector<BusinessRow> rows;
    rows.reserve(businesses.size());
    for (const BusinessInfo &business : businesses) rows.push_back({business, business.id == activeId.trimmed()});
    return rows;
}

}  // namespace features::businesses

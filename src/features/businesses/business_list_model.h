#pragma once

#include "features/businesses/business_info.h"

#include <QString>

#include <vector>

namespace features::businesses {

// One business as a row or card shows it.
struct BusinessRow {
    BusinessInfo business;
    bool active = false;
    bool operator==(const BusinessRow &) const = default;
};

std::vector<BusinessRow> businessRows(const std::vector<BusinessInfo> &businesses, const QString &activeId);

// The creation failure, worded as each place words it.
inline const QString kSwitcherCreateFailed = QStringLiteral("Could not create restaurant. Check your connection.");
inline const QString kScreenCreateFailed = QStringLiteral("Could not create business. Check your connection.");
inline const QString kListFailed = QStringLiteral("Could not load restaurants.");
inline const QString kListFailedPull = QStringLiteral("Could not load restaurants.\nPull to retry.");

}  // namespace features::businesses

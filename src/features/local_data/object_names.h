/*
 * Object names by which the freshness line and its text label can be found.
 */
#pragma once

#include <QString>

namespace features::local_data::object_names {
inline const QString billFreshnessLine = QStringLiteral("billFreshness.line");
inline const QString billFreshnessText = QStringLiteral("billFreshness.text");
}  // namespace features::local_data::object_names

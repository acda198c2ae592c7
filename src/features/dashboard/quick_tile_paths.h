#pragma once

// The pages the dashboard's quick tiles open, by route path. The area that builds a page
// registers its screen under this path at start-up; until then its tile stays hidden.

#include <QString>

namespace features::dashboard::tile_paths {

inline const QString customerReport = QStringLiteral("/customer-report");
inline const QString expenses = QStringLiteral("/expenses");
inline const QString dayBook = QStringLiteral("/day-book");
inline const QString creditBook = QStringLiteral("/credit-book");
inline const QString aiAssistant = QStringLiteral("/ai-assistant");
inline const QString orderAudit = QStringLiteral("/order-audit");
// The same pages the settings hub opens.
inline const QString inventory = QStringLiteral("/settings/inventory");
inline const QString purchases = QStringLiteral("/purchases");
inline const QString members = QStringLiteral("/settings/loyalty-members");
inline const QString fundTransfer = QStringLiteral("/fund-transfer");
inline const QString attendance = QStringLiteral("/attendance");

}  // namespace features::dashboard::tile_paths

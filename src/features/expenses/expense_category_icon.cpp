#include "features/expenses/expense_category_icon.h"

namespace features::expenses {

QString expenseCategoryIcon(const QString &category) {
    if (category == QLatin1String("Ingredients")) return QStringLiteral("🧺");
    if (category == QLatin1String("Salary")) return QStringLiteral("👥");
    if (category == QLatin1String("Rent")) return QStringLiteral("🏘");
    if (category == QLatin1String("Electricity")) return QStringLiteral("⚡");
    if (category == QLatin1String("Gas")) return QStringLiteral("🔥");
    if (category == QLatin1String("Maintenance")) return QStringLiteral("🔧");
    return QStringLiteral("🏷");
}

}  // namespace features::expenses

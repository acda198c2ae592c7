/*
 * Looks up the icon drawn for an expense category in a fixed table that is built on the first
 * call.
 */
#include "features/expenses/expense_category_icon.h"

#include <QHash>

namespace features::expenses {

Icon::Name expenseCategoryIcon(const QString &category) {
    // The lookup is by exact, case-sensitive name.
    static const QHash<QString, Icon::Name> icons = {
        {QStringLiteral("Ingredients"), Icon::shoppingBasket}, {QStringLiteral("Salary"), Icon::group},
        {QStringLiteral("Rent"), Icon::home},                  {QStringLiteral("Electricity"), Icon::bolt},
        {QStringLiteral("Gas"), Icon::localFireDepartment},    {QStringLiteral("Maintenance"), Icon::build},
    };
    return icons.value(category, Icon::category);
}

}  // namespace features::expenses

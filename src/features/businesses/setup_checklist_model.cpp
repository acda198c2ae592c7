/*
 * Turns plain facts into checklist steps and decides from them whether the card shows, without
 * touching widgets or providers.
 */
#include "features/businesses/setup_checklist_model.h"

#include <algorithm>

namespace features::businesses {

// The name is trimmed first, so one made of spaces leaves the step open.
std::vector<ChecklistStep> checklistSteps(const ChecklistFacts &facts) {
    return {
        {QStringLiteral("Name your restaurant"), !facts.restaurantName.trimmed().isEmpty(),
         QStringLiteral("/settings")},
        {QStringLiteral("Add menu categories"), facts.hasCategories, QStringLiteral("/menu")},
        {QStringLiteral("Add menu items"), facts.hasMenuItems, QStringLiteral("/menu")},
        {QStringLiteral("Connect a printer"), facts.hasAnyPrinter, QStringLiteral("/settings")},
        {QStringLiteral("Print your first bill"), facts.hasBills, QStringLiteral("/cashier")},
    };
}

int doneCount(const std::vector<ChecklistStep> &steps) {
    return int(std::count_if(steps.begin(), steps.end(), [](const ChecklistStep &s) { return s.done; }));
}

bool checklistShown(bool dismissed, const std::vector<ChecklistStep> &steps) {
    // Four of five done still shows the card, five of five hides it; an empty list is hidden too,
    // as 0 is not below 0.
    return !dismissed && doneCount(steps) < int(steps.size());
}

}  // namespace features::businesses

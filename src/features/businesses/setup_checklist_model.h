#pragma once

#include <QString>

#include <vector>

namespace features::businesses {

// What the set-up checklist looks at.
struct ChecklistFacts {
    QString restaurantName;
    bool hasCategories = false;
    bool hasMenuItems = false;
    bool hasAnyPrinter = false;
    bool hasBills = false;
};

struct ChecklistStep {
    QString label;
    bool done = false;
    QString route;
    bool operator==(const ChecklistStep &) const = default;
};

// The five first steps, in order.
std::vector<ChecklistStep> checklistSteps(const ChecklistFacts &facts);
int doneCount(const std::vector<ChecklistStep> &steps);
// Hidden once dismissed on this device or when every step is done.
bool checklistShown(bool dismissed, const std::vector<ChecklistStep> &steps);

}  // namespace features::businesses

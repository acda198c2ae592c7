#pragma once

// What the split bill sheet works on: the cart's single units, their groups, each group's
// lines with its share of the discount and the zone charge, the colours, the texts.

#include "features/cashier/order/current_order.h"
#include "models/restaurant_settings.h"
#include "models/staff.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::cashier {

inline constexpr int kMinPeople = 2, kMaxPeople = 30, kMinGroups = 2, kMaxGroups = 8;

// Every line of the cart, quantity x parcelQty times, as units of quantity 1 and parcelQty 1.
std::vector<BillItem> splitUnits(const CurrentOrder &cart);
// After the group count fell to `groups`: units of a group now out of range go to group 0.
void foldGroups(std::vector<int> &assign, int groups);
// A tap moves a unit to the next group, the last wrapping to the first.
int nextGroup(int group, int groups);
// The group's amount on its chip: (unit price + add-ons) x quantity x parcelQty over its units.
double groupAmount(const std::vector<BillItem> &units, const std::vector<int> &assign, int group);
// "#1E9189", "#C77C00", ... by group index modulo 8.
QString groupColour(int group);

struct SplitGroup {
    int label = 0;  // the group number, 1-based
    std::vector<BillItem> items;
    double sub = 0;
    double discount = 0;
    double zone = 0;
};
// The groups holding units, in order, their units merged by line key; the shares of the cart's
// discount and zone charge proportional to each group's amount and unrounded.
std::vector<SplitGroup> splitGroups(const std::vector<BillItem> &units, const std::vector<int> &assign, int groups,
                                    const CurrentOrder &cart, const std::optional<Zone> &zone);

// The methods a split bill is paid by: "Cash", "UPI" where the region has it, "Card", then the
// shop's own.
QStringList splitPaymentMethods(const RestaurantSettings &settings);
// "Group G<label> · items <sub with the currency> — paid by?"
QString groupQuestion(const SplitGroup &group, const RestaurantSettings &settings);

namespace split_texts {
inline constexpr const char *kEqualQuestion = "How is this bill paid?";
inline constexpr const char *kEqualNote =
    "One bill is saved for the full total; collect the share above from each person.";
QString action(int mode, int people, int groups);  // "BILL · 3 EQUAL" / "BILL · 2 SEPARATE"
QString equalSaved(int people);
QString splitInto(int bills);
// Some groups were saved before one failed: their numbers, and what is left.
QString partlySaved(const QStringList &numbers);
}  // namespace split_texts

}  // namespace features::cashier

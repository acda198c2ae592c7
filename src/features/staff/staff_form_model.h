#pragma once

// The staff form as plain values: what it opens with, what it refuses, and the record it writes.

#include "models/staff.h"

#include <QString>
#include <QStringList>

#include <optional>

class RegionConfig;

namespace features::staff {

// What the form holds while it is open (the values of hidden sections included).
struct StaffFormValues {
    QString name;
    QString mobile;
    QString pin;  // typed, never filled from the record
    bool isActive = true;
    StaffRole role = StaffRole::waiter;
    QStringList assignedZoneIds;  // insertion order, no repeats
    KitchenScope kitchenScope = KitchenScope::all;
    QStringList allowedScreens;  // "dashboard", "menu", "reports" in ticking order
    QString salary;
    QString salaryType = QStringLiteral("monthly");
    QString designation;
};

// The form's values for `existing`, or a new member's.
StaffFormValues staffFormValues(const std::optional<StaffMember> &existing);
// The salary field's text for a stored amount: "" for 0, "15000", "15000.50".
QString salaryFieldText(double amount);
// The first refusal of a save ("Name is required", ...), or none.
std::optional<QString> staffFormError(const StaffFormValues &form, bool editing, const RegionConfig &region);
// The member to write: a new one ("staff-<epoch ms>" of `nowMs`, created now, offline) or
// `existing` changed; only the picked role's sections are written.
StaffMember staffRecord(const StaffFormValues &form, const std::optional<StaffMember> &existing, int64_t nowMs);

// Form texts.
QString staffFormTitle(bool editing, StaffRole role);
QString mobileCaption(StaffRole role, const RegionConfig &region);
QString pinCaption(const std::optional<StaffMember> &existing);
// The line under the zone chips.
QString zoneTip(int selected);

}  // namespace features::staff

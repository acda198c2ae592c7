/*
 * Turns a staff record into editable form values, checks them, and turns them back into a record,
 * with no widgets and no storage. The path is staffFormValues when the form opens, staffFormError
 * on a save, then staffRecord once nothing is refused. staffRecord does not check again, so it
 * relies on that order. The form may hold values for sections the picked role does not use;
 * staffRecord drops them. The remaining functions give the texts that depend on role, region or
 * selection.
 */
#include "features/staff/staff_form_model.h"

#include "core/region/region_config.h"
#include "core/security/pin_hash.h"
#include "core/utils/number_format.h"

#include <cmath>

namespace features::staff {

namespace {
// Decides whether a record carries a screen list at all. The sheet's roleChanged makes the same
// choice when it shows the ticks, and the two must agree.
bool hasScreenAccess(StaffRole role) {
    return role == StaffRole::manager || role == StaffRole::cashier;
}
}  // namespace

QString salaryFieldText(double amount) {
    // Written as a negated comparison so that NaN, like zero and negative amounts, gives an empty
    // field.
    if (!(amount > 0)) return QString();
    return fmt::fixed(amount, amount == std::floor(amount) ? 0 : 2);
}

StaffFormValues staffFormValues(const std::optional<StaffMember> &existing) {
    StaffFormValues form;
    if (!existing) return form;
    form.name = existing->name;
    form.mobile = existing->mobile;
    form.isActive = existing->isActive;
    form.role = existing->role;
    // Repeated ids are dropped here, which keeps the form's promise of no repeats and makes the
    // count behind zoneTip right.
    for (const QString &zone : existing->assignedZoneIds)
        if (!form.assignedZoneIds.contains(zone)) form.assignedZoneIds << zone;
    form.kitchenScope = existing->kitchenScope;
    if (existing->allowedScreens) {
        for (const QString &key : *existing->allowedScreens)
            if (!form.allowedScreens.contains(key)) form.allowedScreens << key;
    } else if (existing->role == StaffRole::manager) {
        // A manager without a stored list opens with all three ticked; a cashier without one opens
        // with none. Saving then writes the list out explicitly.
        form.allowedScreens = {QStringLiteral("dashboard"), QStringLiteral("menu"), QStringLiteral("reports")};
    }
    form.salary = salaryFieldText(existing->salaryAmount);
    form.salaryType = existing->salaryType;
    form.designation = existing->designation;
    return form;
}

// Checks run from the top and the first refusal wins. Only lengths are tested: that the characters
// are digits is left to the fields' input filter.
std::optional<QString> staffFormError(const StaffFormValues &form, bool editing, const RegionConfig &region) {
    const QString name = form.name.trimmed();
    const QString mobile = form.mobile.trimmed();
    const QString pin = form.pin.trimmed();
    const int digits = region.mobileDigits;
    if (name.isEmpty()) return QStringLiteral("Name is required");
    // This role needs a designation, may leave the mobile blank and has no PIN, so it returns
    // before the stricter rules below.
    if (form.role == StaffRole::other) {
        if (form.designation.trimmed().isEmpty())
            return QStringLiteral("Designation is required (e.g. Cleaner, Helper)");
        if (!mobile.isEmpty() && mobile.size() != digits)
            return QStringLiteral("Mobile must be %1 digits (or leave blank)").arg(digits);
        return std::nullopt;
    }
    if (mobile.size() != digits) return QStringLiteral("Mobile must be exactly %1 digits").arg(digits);
    // When editing, a blank PIN means keep the old one; a new member must type one. "12" is
    // refused in both cases.
    const bool pinOk = editing ? (pin.isEmpty() || pin.size() == 4) : pin.size() == 4;
    if (!pinOk) return QStringLiteral("PIN must be exactly 4 digits");
    return std::nullopt;
}

StaffMember staffRecord(const StaffFormValues &form, const std::optional<StaffMember> &existing, int64_t nowMs) {
    const StaffRole role = form.role;
    const QString pin = form.pin.trimmed();
    QString pinHash;
    if (role != StaffRole::other) {
        // A typed PIN replaces the hash and a blank one carries the old hash over. For the role
        // `other` the hash stays empty, so changing a member to it drops their PIN.
        if (!pin.isEmpty())
            pinHash = PinHash::hashLegacy(pin);
        else if (existing)
            pinHash = existing->pinHash;
    }
    // From here each section is reset unless the role owns it: a waiter changed to cashier loses
    // the zones still held in the form.
    const QStringList zones = role == StaffRole::waiter ? form.assignedZoneIds : QStringList();
    const KitchenScope scope = role == StaffRole::kitchen ? form.kitchenScope : KitchenScope::all;
    const std::optional<QStringList> screens =
        hasScreenAccess(role) ? std::optional<QStringList>(form.allowedScreens) : std::nullopt;
    const QString designation = role == StaffRole::other ? form.designation.trimmed() : QString();
    bool salaryOk = false;
    double salary = form.salary.trimmed().toDouble(&salaryOk);
    if (!salaryOk || !std::isfinite(salary)) salary = 0;

    if (existing) {
        // The id, creation time and online flag are not passed, as an edit has no new value for
        // them.
        return existing->copyWith({.name = form.name.trimmed(),
                                   .mobile = form.mobile.trimmed(),
                                   .pinHash = pinHash,
                                   .assignedZoneIds = zones,
                                   .isActive = form.isActive,
                                   .role = role,
                                   .kitchenScope = scope,
                                   .salaryAmount = salary,
                                   .salaryType = form.salaryType,
                                   .designation = designation,
                                   .allowedScreens = Clearable<QStringList>(screens)});
    }
    StaffMember member;
    member.id = QStringLiteral("staff-%1").arg(nowMs);
    member.name = form.name.trimmed();
    member.mobile = form.mobile.trimmed();
    member.pinHash = pinHash;
    member.assignedZoneIds = zones;
    member.isActive = form.isActive;
    member.createdAt = DateTime::fromMillisecondsSinceEpoch(nowMs);
    member.role = role;
    member.kitchenScope = scope;
    member.salaryAmount = salary;
    member.salaryType = form.salaryType;
    member.designation = designation;
    member.isOnline = false;
    member.allowedScreens = screens;
    return member;
}

QString staffFormTitle(bool editing, StaffRole role) {
    return editing ? QStringLiteral("Edit ") + StaffRoleExt::label(role) : QStringLiteral("Add Staff");
}

QString mobileCaption(StaffRole role, const RegionConfig &region) {
    if (role == StaffRole::other) return QStringLiteral("MOBILE NUMBER (optional)");
    return QStringLiteral("MOBILE NUMBER (%1 digits)").arg(region.mobileDigits);
}

QString pinCaption(const std::optional<StaffMember> &existing) {
    return existing && !existing->pinHash.isEmpty() ? QStringLiteral("NEW PIN (leave blank to keep existing)")
                                                    : QStringLiteral("PIN (4 digits)");
}

// `selected` is the number of chosen zones: 0 means no limit, 1 gives "zone", 2 or more gives
// "zones".
QString zoneTip(int selected) {
    if (selected == 0) return QStringLiteral("Tip: leave blank to give this waiter access to every zone.");
    return QStringLiteral("Waiter sees only tables in selected zone%1.")
        .arg(selected == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace features::staff

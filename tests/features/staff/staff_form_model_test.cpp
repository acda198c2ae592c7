/*
 * Checks the rules between the staff form and the staff record without any screen. A record
 * becomes form values through staffFormValues(), staffFormError() judges those values for a role
 * and a region, and staffRecord() turns them back into a record, given the member being edited or
 * nullopt for a new one. The tests feed these functions forms that hold more than the chosen role
 * may keep, and compare what survives. No state is shared between tests.
 */
#include "features/staff/staff_form_model.h"
#include "core/region/region_config.h"
#include "core/security/pin_hash.h"

#include <gtest/gtest.h>

namespace {

using namespace features::staff;

// The record carries zones, a kitchen scope and a designation whatever the role, so a test that
// changes the role can see which of them are dropped.
StaffMember stored(StaffRole role) {
    StaffMember m;
    m.id = "staff-1";
    m.name = "Ravi";
    m.mobile = "9876543210";
    m.pinHash = PinHash::hashLegacy("4321");
    m.role = role;
    m.createdAt = DateTime::local(2026, 1, 2);
    m.isOnline = true;
    m.assignedZoneIds = {"zone-1", "zone-gone"};
    m.kitchenScope = KitchenScope::parcel;
    m.designation = "Cleaner";
    return m;
}

// Each row breaks at most one rule, so the expected message can come from that rule alone. The
// same ten digits, 9876543210, pass in India and fail in the UAE, which wants nine.
TEST(StaffFormModel, ValidationByRoleAndRegion) {
    const RegionConfig &in = RegionConfig::india();
    struct Case {
        StaffRole role;
        const char *name, *mobile, *pin, *designation;
        // An empty PIN is an error for a new member and accepted on an edit; the third and fourth
        // rows differ in this flag alone.
        bool editing;
        const RegionConfig &region;
        // nullopt means the form is accepted.
        std::optional<QString> error;
    } cases[] = {
        {StaffRole::waiter, " ", "9876543210", "1234", "", false, in, "Name is required"},
        {StaffRole::waiter, "A", "9876543210", "123", "", false, in, "PIN must be exactly 4 digits"},
        {StaffRole::waiter, "A", "9876543210", "", "", false, in, "PIN must be exactly 4 digits"},
        {StaffRole::waiter, "A", "9876543210", "", "", true, in, std::nullopt},
        {StaffRole::waiter, "A", "9876543", "1234", "", false, in, "Mobile must be exactly 10 digits"},
        {StaffRole::other, "A", "9876543", "", "Helper", false, in, "Mobile must be 10 digits (or leave blank)"},
        {StaffRole::other, "A", "", "", "Helper", false, in, std::nullopt},
        {StaffRole::other, "A", "", "", " ", false, in, "Designation is required (e.g. Cleaner, Helper)"},
        {StaffRole::cashier, "A", "501234567", "1234", "", false, RegionConfig::uae(), std::nullopt},
        {StaffRole::cashier, "A", "9876543210", "1234", "", false, RegionConfig::uae(),
         "Mobile must be exactly 9 digits"},
    };
    for (const Case &c : cases) {
        // A fresh form for each row keeps one row's values out of the next.
        StaffFormValues form;
        form.role = c.role;
        form.name = c.name;
        form.mobile = c.mobile;
        form.pin = c.pin;
        form.designation = c.designation;
        EXPECT_EQ(staffFormError(form, c.editing, c.region), c.error) << c.name << " " << c.mobile << " " << c.pin;
    }
}

// What each role writes, from a form that holds values in every section.
TEST(StaffFormModel, TheRecordHoldsOnlyThePickedRolesSections) {
    struct Case {
        StaffRole role;
        // Whether the record should hold the hash of the typed PIN; a role without one gets an
        // empty string.
        bool pin;
        QStringList zones;
        KitchenScope scope;
        // nullopt and an empty list are different results: without a value, the allowedScreens key
        // is left out of the JSON altogether.
        std::optional<QStringList> screens;
        QString designation;
    } cases[] = {
        {StaffRole::waiter, true, {"z1", "z2"}, KitchenScope::all, std::nullopt, ""},
        {StaffRole::kitchen, true, {}, KitchenScope::dining, std::nullopt, ""},
        {StaffRole::manager, true, {}, KitchenScope::all, QStringList{"menu"}, ""},
        {StaffRole::cashier, true, {}, KitchenScope::all, QStringList{"menu"}, ""},
        {StaffRole::deliveryBoy, true, {}, KitchenScope::all, std::nullopt, ""},
        {StaffRole::other, false, {}, KitchenScope::all, std::nullopt, "Helper"},
    };
    for (const Case &c : cases) {
        StaffFormValues form;
        form.name = " Asha ";
        form.mobile = "9876543210";
        form.pin = "1234";
        form.role = c.role;
        // Zones, kitchen scope, screens and designation are filled for every role, so whatever is
        // missing from the record was removed by staffRecord() and not merely left blank.
        form.assignedZoneIds = {"z1", "z2"};
        form.kitchenScope = KitchenScope::dining;
        form.allowedScreens = {"menu"};
        form.designation = " Helper ";
        // A half-typed decimal is still read as a number: "1500." gives 1500.
        form.salary = "1500.";
        // With no member to edit, the id is made from the given milliseconds: 1'700'000'000'123
        // becomes "staff-1700000000123".
        const StaffMember m = staffRecord(form, std::nullopt, 1'700'000'000'123);
        const std::string role = StaffRoleExt::label(c.role).toStdString();
        EXPECT_EQ(m.id, "staff-1700000000123") << role;
        EXPECT_EQ(m.name, "Asha");
        EXPECT_EQ(m.pinHash, c.pin ? PinHash::hashLegacy("1234") : QString()) << role;
        EXPECT_EQ(m.assignedZoneIds, c.zones) << role;
        EXPECT_EQ(m.kitchenScope, c.scope) << role;
        EXPECT_EQ(m.allowedScreens, c.screens) << role;
        EXPECT_EQ(m.toJson().contains("allowedScreens"), c.screens.has_value()) << role;
        EXPECT_EQ(m.designation, c.designation) << role;
        EXPECT_EQ(m.salaryAmount, 1500) << role;
        EXPECT_FALSE(m.isOnline);
    }
}

TEST(StaffFormModel, EditsKeepIdentityAndTheStoredPinUnlessOneIsTyped) {
    const StaffMember waiter = stored(StaffRole::waiter);
    StaffFormValues form = staffFormValues(waiter);
    // The record holds only a hash, so the form opens with an empty PIN, and empty has to mean
    // "keep the stored one".
    EXPECT_TRUE(form.pin.isEmpty());
    // staffFormValues() is given no list of zones, so an id whose zone may be gone passes through
    // and is not lost on the next save.
    EXPECT_EQ(form.assignedZoneIds, QStringList({"zone-1", "zone-gone"}));
    // The time 5 would give the id "staff-5" if the edit were treated as a new member, so the
    // checks below show that the existing id and creation date win.
    StaffMember kept = staffRecord(form, waiter, 5);
    EXPECT_EQ(kept.pinHash, waiter.pinHash);
    EXPECT_EQ(kept.id, "staff-1");
    EXPECT_EQ(kept.createdAt, waiter.createdAt);
    EXPECT_TRUE(kept.isOnline);
    EXPECT_EQ(kept.assignedZoneIds, waiter.assignedZoneIds);
    form.pin = "8888";
    EXPECT_EQ(staffRecord(form, waiter, 5).pinHash, PinHash::hashLegacy("8888"));
    form.role = StaffRole::other;
    // The form still holds "8888" here: the role decides before the typed PIN does, and the hash
    // is cleared.
    EXPECT_EQ(staffRecord(form, waiter, 5).pinHash, "");

    // A manager stored without a list opens with all three ticked; saved with none ticked, the
    // list is empty, not absent; changed to a waiter, it is absent.
    StaffMember manager = stored(StaffRole::manager);
    StaffFormValues managerForm = staffFormValues(manager);
    EXPECT_EQ(managerForm.allowedScreens, QStringList({"dashboard", "menu", "reports"}));
    managerForm.allowedScreens.clear();
    // The comparison is with an empty list, so an absent value would fail it.
    EXPECT_EQ(staffRecord(managerForm, manager, 5).allowedScreens, QStringList());
    manager.allowedScreens = QStringList{"menu"};
    managerForm = staffFormValues(manager);
    managerForm.role = StaffRole::waiter;
    EXPECT_FALSE(staffRecord(managerForm, manager, 5).allowedScreens);
    // The stored manager carries the parcel scope, yet the waiter's record comes out with the
    // default.
    EXPECT_EQ(staffRecord(managerForm, manager, 5).kitchenScope, KitchenScope::all);
}

TEST(StaffFormModel, Texts) {
    // Whole amounts show no decimals, others show two, and zero leaves the field blank.
    EXPECT_EQ(salaryFieldText(15000), "15000");
    EXPECT_EQ(salaryFieldText(15000.5), "15000.50");
    EXPECT_EQ(salaryFieldText(0), "");
    EXPECT_EQ(zoneTip(0), "Tip: leave blank to give this waiter access to every zone.");
    EXPECT_EQ(zoneTip(1), "Waiter sees only tables in selected zone.");
    EXPECT_EQ(zoneTip(2), "Waiter sees only tables in selected zones.");
    EXPECT_EQ(mobileCaption(StaffRole::waiter, RegionConfig::uae()), "MOBILE NUMBER (9 digits)");
    EXPECT_EQ(mobileCaption(StaffRole::other, RegionConfig::india()), "MOBILE NUMBER (optional)");
    EXPECT_EQ(pinCaption(stored(StaffRole::waiter)), "NEW PIN (leave blank to keep existing)");
    EXPECT_EQ(pinCaption(std::nullopt), "PIN (4 digits)");
    EXPECT_EQ(staffFormTitle(true, StaffRole::deliveryBoy), "Edit Delivery Boy");
    // The role appears in the title only when editing: the cashier passed here is ignored.
    EXPECT_EQ(staffFormTitle(false, StaffRole::cashier), "Add Staff");
}

}  // namespace

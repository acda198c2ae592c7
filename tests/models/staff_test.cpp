/*
 * Checks the map forms and derived values of staff members, tables and zones. The fixture holds
 * the clock still, so a record read without a creation time gets a known one. The readers follow a
 * common pattern: a missing key takes a default, a number of the other kind is converted, and a
 * value of the wrong type throws MapReadError. Copying and the customer link of a table are
 * covered as well, and the link test changes a shared host setting that it must put back.
 */
#include "models/staff.h"

#include "core/security/pin_hash.h"
#include "core/utils/clock.h"
#include "models/map_read.h"
#include "models/ordering_host.h"

#include <gtest/gtest.h>

namespace {

// Members are initialised in the order they are declared, and clock is built from now, so now has
// to stay first. The clock lasts as long as the fixture object, which is one test.
class StaffTest : public ::testing::Test {
protected:
    const DateTime now = DateTime::local(2025, 5, 1, 10, 30);
    ScopedManualClock clock{now.microsecondsSinceEpoch()};
};

// Role words are matched exactly. Anything unknown, such as "chef" or "Manager", reads as waiter,
// so a misspelt role never gains the rights of a manager.
TEST_F(StaffTest, RolesReadFromExactWordsOnly) {
    struct Case {
        QVariant stored;
        StaffRole role;
    };
    const Case cases[] = {
        {QVariant(), StaffRole::waiter},
        {QVariant("waiter"), StaffRole::waiter},
        {QVariant("kitchen"), StaffRole::kitchen},
        {QVariant("manager"), StaffRole::manager},
        {QVariant("Manager"), StaffRole::waiter},
        {QVariant("cashier"), StaffRole::cashier},
        {QVariant("delivery"), StaffRole::deliveryBoy},
        {QVariant("deliveryBoy"), StaffRole::waiter},
        {QVariant("other"), StaffRole::other},
        {QVariant("chef"), StaffRole::waiter},
    };
    for (const Case &c : cases) {
        QVariantMap map;
        // An invalid QVariant stands for "no role stored". The key is then left out altogether, so
        // this case tests a missing key and not a null one.
        if (c.stored.isValid()) map.insert("role", c.stored);
        EXPECT_EQ(StaffMember::fromJson(map).role, c.role) << c.stored.toString().toStdString();
    }
    StaffMember rider;
    rider.role = StaffRole::deliveryBoy;
    // The stored word for this role is "delivery", while toString gives the enum-style name. They
    // are not interchangeable: the table above shows that a stored "deliveryBoy" reads as waiter.
    EXPECT_EQ(rider.toJson().value("role").toString(), "delivery");
    EXPECT_EQ(StaffRoleExt::toString(StaffRole::deliveryBoy), "StaffRole.deliveryBoy");

    // The scope follows the same rule with its own fallback: "Dining" with a capital is unknown
    // and becomes all.
    EXPECT_EQ(StaffMember::fromJson({{"kitchenScope", "Dining"}}).kitchenScope, KitchenScope::all);
    EXPECT_EQ(StaffMember::fromJson({{"kitchenScope", "dining"}}).kitchenScope, KitchenScope::dining);
    EXPECT_EQ(StaffMember::fromJson({{"kitchenScope", "parcel"}}).kitchenScope, KitchenScope::parcel);
    EXPECT_EQ(KitchenScopeExt::toString(KitchenScope::parcel), "KitchenScope.parcel");
}

TEST_F(StaffTest, MemberMapFormAndDefaults) {
    const StaffMember bare = StaffMember::fromJson({});
    EXPECT_EQ(bare.name, "Staff");
    EXPECT_TRUE(bare.isActive);
    EXPECT_EQ(bare.createdAt, now);
    EXPECT_EQ(bare.salaryType, "monthly");
    EXPECT_FALSE(bare.allowedScreens);
    EXPECT_FALSE(bare.isOnline);
    // isOnline is written only when true and allowedScreens only when set, so a bare member writes
    // 12 keys. Absence of allowedScreens is a state of its own, distinct from an empty list.
    const QVariantMap bareMap = bare.toJson();
    EXPECT_FALSE(bareMap.contains("isOnline"));
    EXPECT_FALSE(bareMap.contains("allowedScreens"));
    EXPECT_EQ(bareMap.size(), 12);

    StaffMember m;
    m.id = "staff-1";
    m.name = "Asha";
    m.mobile = "9876543210";
    m.pinHash = PinHash::hashLegacy("4321");
    m.assignedZoneIds = {"zone-1"};
    // The time ends on a whole millisecond because the map stores it as milliseconds since the
    // epoch. Any finer part would be lost and the round-trip comparison below would fail.
    m.createdAt = DateTime::local(2025, 1, 2, 3, 4, 5, 6);
    m.role = StaffRole::manager;
    m.salaryAmount = 25000.5;
    m.designation = "Floor Manager";
    m.isOnline = true;
    m.allowedScreens = QStringList{"dashboard"};
    const QVariantMap map = m.toJson();
    EXPECT_EQ(map.value("createdAt").toLongLong(), m.createdAt.millisecondsSinceEpoch());
    EXPECT_EQ(map.value("isOnline"), QVariant(true));
    EXPECT_EQ(StaffMember::fromJson(map), m);

    // Shows what the reader tolerates: a real for the time (1.5e12 is 1500000000000 ms), a number
    // inside a list of ids, which becomes "3", and a null name, which takes the default.
    const StaffMember loose = StaffMember::fromJson(
        {{"createdAt", 1.5e12}, {"assignedZoneIds", QVariantList{"z", 3}}, {"name", QVariant::fromValue(nullptr)}});
    EXPECT_EQ(loose.createdAt, DateTime::fromMillisecondsSinceEpoch(1500000000000));
    EXPECT_EQ(loose.assignedZoneIds, QStringList({"z", "3"}));
    EXPECT_EQ(loose.name, "Staff");

    // Each map has exactly one key, so firstKey in the message names the failing case.
    for (const QVariantMap &bad :
         {QVariantMap{{"name", 5}}, QVariantMap{{"isActive", "true"}}, QVariantMap{{"createdAt", "2025-01-01"}},
          QVariantMap{{"role", 2}}, QVariantMap{{"salaryAmount", "100"}}, QVariantMap{{"allowedScreens", "menu"}}})
        EXPECT_THROW(StaffMember::fromJson(bad), MapReadError) << bad.firstKey().toStdString();
}

// displayRole prefers the designation and uses the role's label when the designation is empty. For
// deliveryBoy that label has a space, "Delivery Boy", unlike the stored word.
TEST_F(StaffTest, DisplayRolePinAndCopy) {
    StaffMember m;
    m.role = StaffRole::cashier;
    m.designation = "Head Cashier";
    EXPECT_EQ(m.displayRole(), "Head Cashier");
    m.designation = "";
    EXPECT_EQ(m.displayRole(), "Cashier");
    m.role = StaffRole::deliveryBoy;
    EXPECT_EQ(m.displayRole(), "Delivery Boy");

    m.pinHash = PinHash::hashLegacy("4321");
    EXPECT_TRUE(m.verifyPin("4321"));
    EXPECT_FALSE(m.verifyPin("1234"));

    m.id = "staff-7";
    m.isOnline = true;
    m.allowedScreens = QStringList{"menu"};
    const StaffMember renamed =
        m.copyWith({.name = QString("Ravi"), .salaryAmount = 900.0, .salaryType = QString("weekly")});
    EXPECT_EQ(renamed.name, "Ravi");
    EXPECT_EQ(renamed.salaryType, "weekly");
    EXPECT_EQ(renamed.allowedScreens, m.allowedScreens);
    EXPECT_EQ(renamed.id, "staff-7");
    EXPECT_TRUE(renamed.isOnline);
    // The screen list can be emptied through copyWith, but only with cleared(). Leaving the field
    // out keeps the old list, as the renamed copy above shows.
    EXPECT_FALSE(m.copyWith({.allowedScreens = cleared<QStringList>()}).allowedScreens);
}

TEST_F(StaffTest, TablesReadWithDefaultsAndBuildTheirLink) {
    const RestaurantTable bare = RestaurantTable::fromJson({});
    EXPECT_EQ(bare.number, 1);
    EXPECT_EQ(bare.name, "Table");
    EXPECT_EQ(bare.seatCount, 4);
    EXPECT_EQ(bare.zoneId, "default-main-hall");
    EXPECT_TRUE(bare.isActive);
    EXPECT_EQ(bare.createdAt, now);
    // A fraction is cut and not rounded, so 7.9 gives table 7. A number given as text is refused.
    EXPECT_EQ(RestaurantTable::fromJson({{"number", 7.9}}).number, 7);
    EXPECT_THROW(RestaurantTable::fromJson({{"number", "7"}}), MapReadError);

    RestaurantTable t = bare.copyWith("Patio 12", 12, 6, "zone-2");
    t.id = "table-1";
    EXPECT_EQ(RestaurantTable::fromJson(t.toJson()), t);
    EXPECT_EQ(t.toJson().size(), 7);

    // The expected link is built from the current host so the test does not depend on which host
    // is set. The last path part is the table's number, not its id.
    const QString base = "https://" + ordering_host::host() + "/o/uid-9/t/12";
    EXPECT_EQ(t.customerUrl("uid-9", std::nullopt), base);
    EXPECT_EQ(t.customerUrl("uid-9", QString("   ")), base);
    // The branch is trimmed first and then percent-encoded, so the inner space becomes %20 and the
    // slash %2F and neither can break the query. A branch of only spaces counts as none and adds
    // no query.
    EXPECT_EQ(t.customerUrl("uid-9", QString(" Main Branch/2 ")), base + "?b=Main%20Branch%2F2");

    ordering_host::setHost("tables.example.test");
    EXPECT_EQ(t.customerUrl("", std::nullopt), "https://tables.example.test/o//t/12");
    // The host is shared by the whole process. Setting it to an empty text brings back the
    // default, and without this step later tests would build their links with the test host.
    ordering_host::setHost("");
    EXPECT_EQ(ordering_host::host(), ordering_host::defaultHost());
}

// Unlike staff and tables, a zone has no default for its id or name, and a missing one throws.
// Table numbers may be reals, which are cut (2.9 gives 2), but a text in the list makes the whole
// read fail.
TEST_F(StaffTest, ZonesNeedIdAndNameAndChargeBySubtotal) {
    EXPECT_THROW(Zone::fromJson({{"name", "Hall"}}), MapReadError);
    EXPECT_THROW(Zone::fromJson({{"id", "zone-1"}}), MapReadError);
    EXPECT_THROW(Zone::fromJson({{"id", "zone-1"}, {"name", "Hall"}, {"tableNumbers", QVariantList{"1"}}}),
                 MapReadError);
    const Zone z = Zone::fromJson({{"id", "zone-1"}, {"name", "Hall"}, {"tableNumbers", QVariantList{1, 2.9}}});
    EXPECT_TRUE(z.chargePercent);
    EXPECT_EQ(z.tableNumbers, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(Zone::fromJson(z.toJson()), z);

    struct Case {
        double charge;
        bool percent;
        double subtotal, expected;
    };
    // A percentage takes its share of the subtotal (10 % of 250 is 25), while a fixed charge
    // ignores it (10 on 250 and on 9999). Zero or negative charges give 0 and never act as a
    // discount. The result is not rounded to money: 12.5 % of 99.99 stays 12.49875.
    for (const Case &c :
         {Case{10, true, 250, 25}, Case{10, false, 250, 10}, Case{10, false, 9999, 10}, Case{0, true, 250, 0},
          Case{-5, false, 250, 0}, Case{-5, true, 250, 0}, Case{12.5, true, 99.99, 12.49875}}) {
        const Zone zone = z.copyWith({.charge = c.charge, .chargePercent = c.percent});
        EXPECT_DOUBLE_EQ(zone.chargeOn(c.subtotal), c.expected) << c.charge << (c.percent ? "%" : "");
    }
    const Zone renamed = z.copyWith({.name = QString("Terrace")});
    EXPECT_EQ(renamed.id, "zone-1");
    EXPECT_EQ(renamed.tableNumbers, z.tableNumbers);
}

}  // namespace

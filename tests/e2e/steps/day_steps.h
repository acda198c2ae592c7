#pragma once

#include <QString>

namespace e2e {

class DayRun;

// The people of the day and what they type.
struct StaffMember {
    QString name;
    QString mobile;
    QString pin;
};
inline const StaffMember kCashier{QStringLiteral("Ravi Kumar"), QStringLiteral("9000000001"), QStringLiteral("1234")};
inline const StaffMember kWaiter{QStringLiteral("Meena Das"), QStringLiteral("9000000002"), QStringLiteral("2345")};
inline const StaffMember kKitchen{QStringLiteral("Arjun Nair"), QStringLiteral("9000000003"), QStringLiteral("3456")};
// The second day's floor and road: a second waiter and two riders.
inline const StaffMember kWaiter2{QStringLiteral("Kiran Shah"), QStringLiteral("9000000004"), QStringLiteral("4567")};
inline const StaffMember kRider1{QStringLiteral("Vikram Singh"), QStringLiteral("9000000007"), QStringLiteral("5678")};
inline const StaffMember kRider2{QStringLiteral("Sunil Babu"), QStringLiteral("9000000008"), QStringLiteral("6789")};
inline const QString kVoidPin = QStringLiteral("4321");
inline const QString kOpeningFloat = QStringLiteral("2000");

// The sample dish the owner gives choices, and what the first sale picks of them: "Half" at
// 100 comes first, the full plate second.
struct ChoiceDish {
    QString name;
    QString shortCode;
    QString variation;
    QString variationPrice;
    int variationRow = 0;  // its row in the counter's variation picker
    QString addOn;
    QString addOnPrice;
};
inline const ChoiceDish kChoiceDish{QStringLiteral("Chicken 65"),   QStringLiteral("CH65"),
                                    QStringLiteral("Full"),         QStringLiteral("130"),
                                    1,                              QStringLiteral("Mint Chutney"),
                                    QStringLiteral("30")};

// The owner's phone and the business it onboards: the day's Indian restaurant unless a test
// names another.
struct OwnerPhone {
    QString country;  // the sign-in's country choice: "IN", "AE"
    QString mobile;   // a test number the cloud answers with the code 111111
    QString name;
};
inline const OwnerPhone kIndianOwner{QStringLiteral("IN"), QStringLiteral("9876543210"), QStringLiteral("Asha Rao")};
struct Business {
    QString name;
    QString address;
};
inline const Business kSpiceRoute{QStringLiteral("Spice Route"), QStringLiteral("12 MG Road, Bengaluru")};

class Device;
// The staff form's role chips, in their order on the form.
enum class StaffRoleChip { waiter = 0, kitchen = 1, manager = 2, cashier = 3, delivery = 4 };
// On the owner's open staff list: adds the member with its mobile, PIN and role.
void addStaff(Device &owner, const StaffMember &member, StaffRoleChip role);

// The day in order: each step drives the devices and checks what they show, store and print.
void runTheDay(DayRun &run);

// The parts of the day, one file each.
void startDevices(DayRun &run);
void ownerSignsIn(DayRun &run, const OwnerPhone &phone = kIndianOwner);
void ownerOnboards(DayRun &run, const Business &business = kSpiceRoute);
void ownerSetsUpTheRestaurant(DayRun &run);
void ownerAddsTwoTables(DayRun &run);
void ownerGivesADishChoices(DayRun &run);
QString ownerMakesPairingCode(DayRun &run);  // the "WIN-XXXX-XXXX" code
void tillRefusesUnknownCode(DayRun &run);
void tillPairs(DayRun &run, const QString &code, const QString &businessName = kSpiceRoute.name);
void tillAddsThePrinter(DayRun &run);
// On the till's printer page: connects the run's loopback printer by address and port and prints
// the test page.
void tillConnectsTheLoopbackPrinter(DayRun &run, Device &till);
void tillOpensTheShift(DayRun &run);
void parcelQuickBill(DayRun &run);
void tillSurvivesAKill(DayRun &run);
void parcelSaleAfterTheKill(DayRun &run);
void offlineParcels(DayRun &run);
void diningTwoRounds(DayRun &run);
// The till restarts and the first Dining tap offers the real tables (no fallback while they load).
void diningRightAfterARestart(DayRun &run);
void ownerVoidsABill(DayRun &run);
void tillClosesTheDay(DayRun &run);
void devicesFollowTheNewDay(DayRun &run);
void kitchenSignsIn(DayRun &run);
void checkTheCloud(DayRun &run);
void checkLogs(DayRun &run);
void tillBoxesHoldTheCloudsBills(DayRun &run);
void tillStartsWithAYearOfBills(DayRun &run);

}  // namespace e2e

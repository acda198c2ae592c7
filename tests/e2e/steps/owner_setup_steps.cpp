// The owner's phone sets the restaurant up: staff, the void PIN, two tables in one zone, and a
// pairing code for the desktop.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"

#include "features/businesses/object_names.h"

namespace e2e {

namespace businesses = features::businesses::names;

namespace {

// Counts cards by the start of their name, so a table's arrival can be seen as one card more.
int tableCards(Device &owner) {
    return owner.shownStartingWith(QStringLiteral("manageTables.table.")).size();
}

// Needs the tables page open. The count is taken before the form opens, so the check works however
// many tables are there already.
void addTable(Device &owner, const QString &name) {
    const int before = tableCards(owner);
    owner.click(QStringLiteral("manageTables.addTable"));
    owner.type(QStringLiteral("tableForm.name"), name);
    // The form suggests the next free number itself.
    owner.waitFor(QStringLiteral("tableForm.number"), [](const Control &) { return true; });
    owner.click(QStringLiteral("tableForm.save"));
    owner.waitGone(QStringLiteral("tableForm"));
    // The form closing does not show that the table was added; the new card does. Expecting
    // exactly one more also catches a table added twice.
    if (!waitUntil([&] { return tableCards(owner) == before + 1; }, Device::kWaitMs))
        throw DriverError(QStringLiteral("%1 did not join the tables").arg(name));
}

// Controls inside a card share its prefix, so only names with exactly two dots count:
// "staffList.card.7" is a card, "staffList.card.7.edit" would be a part of one.
int staffCards(Device &owner) {
    int cards = 0;
    for (const Control &c : owner.shownStartingWith(QStringLiteral("staffList.card.")))
        cards += c.name.count(QLatin1Char('.')) == 2 ? 1 : 0;
    return cards;
}

}  // namespace

// Needs the staff page open, and leaves it open with the form gone, so calls can follow one
// another.
void addStaff(Device &owner, const StaffMember &member, StaffRoleChip role) {
    const int before = staffCards(owner);
    owner.click(QStringLiteral("staffList.add"));
    owner.type(QStringLiteral("staffForm.name"), member.name);
    owner.type(QStringLiteral("staffForm.mobile"), member.mobile);
    owner.type(QStringLiteral("staffForm.pin"), member.pin);
    // The role chips are named by number, so the values of StaffRoleChip must agree with the
    // form's chips.
    owner.click(QStringLiteral("staffForm.role.%1").arg(int(role)));
    owner.click(QStringLiteral("staffForm.save"));
    owner.waitGone(QStringLiteral("staffForm"));
    // Waits for the card itself, since the list may gain it only after the form has closed.
    if (!waitUntil([&] { return staffCards(owner) == before + 1; }, Device::kWaitMs))
        throw DriverError(QStringLiteral("%1 did not join the staff list").arg(member.name));
}

// Leaves the device on the security page; each step opens the page it needs, so none depends on
// where the one before ended.
void ownerSetsUpTheRestaurant(DayRun &run) {
    Device &owner = run.owner();
    run.step(QStringLiteral("owner adds a cashier with a PIN, a waiter and a kitchen member"), [&] {
        openSettingsPage(owner, QStringLiteral("/settings/staff"));
        addStaff(owner, kCashier, StaffRoleChip::cashier);
        addStaff(owner, kWaiter, StaffRoleChip::waiter);
        addStaff(owner, kKitchen, StaffRoleChip::kitchen);
    });
    run.step(QStringLiteral("owner sets the void PIN"), [&] {
        openSettingsPage(owner, QStringLiteral("/settings/security"));
        owner.click(QStringLiteral("security.setPin"));
        owner.type(QStringLiteral("voidPinDialog.pin"), kVoidPin);
        owner.type(QStringLiteral("voidPinDialog.confirm"), kVoidPin);
        owner.click(QStringLiteral("voidPinDialog.save"));
        owner.waitGone(QStringLiteral("voidPinDialog"));
        // The button that opened the dialog now offers to change the PIN, which shows that the
        // page knows one is set.
        owner.waitForText(QStringLiteral("security.setPin"), QStringLiteral("Change PIN"));
    });
}

// The zone comes first, and its dialog must be gone before the table form is opened.
void ownerAddsTwoTables(DayRun &run) {
    Device &owner = run.owner();
    run.step(QStringLiteral("owner adds two tables in one zone"), [&] {
        openSettingsPage(owner, QStringLiteral("/settings/tables"));
        owner.click(QStringLiteral("manageTables.addZone"));
        owner.type(QStringLiteral("zoneDialog.name"), QStringLiteral("Garden"));
        owner.click(QStringLiteral("zoneDialog.save"));
        owner.waitGone(QStringLiteral("zoneDialog"));
        addTable(owner, QStringLiteral("Table 1"));
        addTable(owner, QStringLiteral("Table 2"));
        // Two more cards are not enough: the ones whose names end in 1 and 2 must be among them.
        owner.waitFor(QStringLiteral("manageTables.table.1"));
        owner.waitFor(QStringLiteral("manageTables.table.2"));
    });
}

// Returns the code as the dialog showed it, for the desktop to be paired with.
QString ownerMakesPairingCode(DayRun &run) {
    Device &owner = run.owner();
    QString code;
    run.step(QStringLiteral("owner makes a desktop pairing code"), [&] {
        openSettingsPage(owner, QStringLiteral("/my-restaurants"));
        owner.click(businesses::kMyBusinessesPair);
        // Waits for the "WIN-" start, not just for the control, so that a text shown before the
        // code is there is not taken for it. The code is read before Done, because the dialog goes
        // away with it.
        code = owner
                   .waitFor(businesses::kPairingCode,
                            [](const Control &c) { return c.text.startsWith(QLatin1String("WIN-")); })
                   .text;
        owner.click(businesses::kPairingDone);
        owner.waitGone(businesses::kPairingDialog);
    });
    return code;
}

}  // namespace e2e

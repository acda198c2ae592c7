/*
 * Checks the text on a staff card, then drives the staff list and its form as a user would,
 * finding widgets by object name. Provider overrides stand in for the roster, the writes and the
 * zones, so a tap on Save or Delete ends in the fixture's own lambdas. Those lambdas record what
 * they were given and answer according to fields the test sets beforehand. The tests then compare
 * the recorded calls, the snack text and whether the form is still open.
 */
#include "core/security/pin_hash.h"
#include "core/utils/clock.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/settings_notifier.h"
#include "features/staff/staff_card.h"
#include "features/staff/staff_management_screen.h"
#include "features/staff/staff_providers.h"
#include "features/waiter/tables/tables_providers.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace features::staff;

// Tests override only what they look at; the PIN behind the hash is 1234, which the blank-PIN edit
// below relies on.
StaffMember member(const QString &id, StaffRole role, bool active = true) {
    StaffMember m;
    m.id = id;
    m.name = "Asha";
    m.mobile = "9876543210";
    m.pinHash = PinHash::hashLegacy("1234");
    m.role = role;
    m.isActive = active;
    return m;
}

TEST(StaffCard, LinesByRoleAndState) {
    StaffMember chef = member("s1", StaffRole::other, false);
    chef.designation = "Chef";
    chef.mobile.clear();
    // A member with the role "other" shows its own designation in capitals, while the rider below
    // shows the name of its role.
    EXPECT_EQ(staffCardLines(chef, {}).badge, "CHEF");
    EXPECT_EQ(staffCardLines(chef, {}).second, "Inactive");
    StaffMember rider = member("s2", StaffRole::deliveryBoy);
    rider.mobile.clear();
    EXPECT_EQ(staffCardLines(rider, {}).badge, "DELIVERY BOY");
    // A missing mobile is announced for the rider but not for the chef above, whose line is just
    // the state.
    EXPECT_EQ(staffCardLines(rider, {}).second, "No mobile • Active");
    StaffMember waiter = member("s3", StaffRole::waiter);
    waiter.assignedZoneIds = {"zone-1", "zone-gone"};
    Zone hall;
    hall.id = "zone-1";
    hall.name = "Hall";
    // A zone id with no matching zone is shown as it is, so a stale assignment stays visible:
    // "zone-1" becomes "Hall" and "zone-gone" remains.
    EXPECT_EQ(staffCardLines(waiter, {hall}).zones, QStringList({"Hall", "zone-gone"}));
    EXPECT_TRUE(staffCardLines(member("s4", StaffRole::kitchen, false), {}).kitchen);
}

// The staff list and the form over a fake roster: what is written, and when.
class StaffScreensTest : public ::testing::Test, protected testing_support::ScreenHarness {
protected:
    // The overrides capture the fixture and read its fields when they are called, so a test may
    // set roster_, answer_ or hold_ after this has run.
    void SetUp() override {
        testing_support::runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"),
                                                                    RestaurantSettings{.restaurantName = "Spice"}));
        container_ = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{staffListProvider.overrideWith([this](state::Ref &) {
                                             // The roster is read when the provider is built. A
                                             // test that changes roster_ later has to invalidate
                                             // staffListProvider before the screen can see it.
                                             return state::Stream<std::vector<StaffMember>>::value(roster_);
                                         }),
                                         staffWritesProvider.overrideWithValue(
                                             StaffWrites{[this](StaffMember m) -> QCoro::Task<utils::Result<>> {
                                                             // A held save waits before it is recorded, so saved_
                                                             // does not grow until the gate is released.
                                                             if (hold_) co_await gate_.wait();
                                                             saved_.push_back(m);
                                                             // The member is recorded before the answer is
                                                             // chosen, so a refused save counts in saved_ as
                                                             // well.
                                                             if (!answer_) co_return utils::Result<>();
                                                             co_return utils::Failure{*answer_, *answer_};
                                                         },
                                                         [this](QString id) -> QCoro::Task<utils::Result<>> {
                                                             // The id is noted before the refusal, so removed_
                                                             // tells what was asked for, not what was deleted.
                                                             removed_ << id;
                                                             if (!removeRefused_) co_return utils::Result<>();
                                                             co_return utils::Failure{
                                                                 QStringLiteral("Could not delete — check connection"),
                                                                 QStringLiteral("offline")};
                                                         }}),
                                         features::waiter::firestoreZonesProvider.overrideWith(
                                             [this](state::Ref &) { return zones_.stream(); })});
    }
    void TearDown() override {
        // The window closes before the container is destroyed, because the screen was given a
        // reference to it.
        closeWindow();
        container_.reset();
    }
    void showList() { show(new StaffManagementScreen(*container_)); }
    // The field has to exist already: find() answers null for an unknown name and the result is
    // used at once.
    void type(const QString &name, const QString &text) { find<AppTextField>(name)->setText(text); }
    bool formOpen() { return find("staffForm") != nullptr; }

    testing_support::LocalBoxes boxes_;
    // A fixed time makes the ids of new members predictable; the clock moves only when a test
    // advances it.
    ScopedManualClock clock_{DateTime::local(2026, 3, 14, 13, 5).microsecondsSinceEpoch()};
    std::vector<StaffMember> roster_;
    std::vector<StaffMember> saved_;
    QStringList removed_;
    bool removeRefused_ = false;
    // The message a save is refused with; no value means the save succeeds.
    std::optional<QString> answer_;
    bool hold_ = false;
    testing_support::Gate gate_;
    // No zones reach the form until a test adds them to this emitter.
    state::StreamEmitter<std::vector<Zone>> zones_;
    std::unique_ptr<state::ProviderContainer> container_;
};

// No role is picked in the form, so the saved role shows that a new member starts as a waiter.
TEST_F(StaffScreensTest, EmptyListAddsAWaiterWithAHashedPin) {
    showList();
    ASSERT_NE(find("staffList.empty"), nullptr);
    click("staffList.add");
    ASSERT_TRUE(formOpen());
    type("staffForm.name", "Ravi");
    type("staffForm.mobile", "9876543210");
    type("staffForm.pin", "12");
    click("staffForm.save");
    EXPECT_EQ(snackText(), "PIN must be exactly 4 digits");
    // The short PIN is stopped in the form and never reaches the writer.
    EXPECT_TRUE(saved_.empty());
    type("staffForm.pin", "2468");
    click("staffForm.save");
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0].pinHash, PinHash::hashLegacy("2468"));
    EXPECT_EQ(saved_[0].role, StaffRole::waiter);
    // The clock counts microseconds and the id uses milliseconds, hence the division by 1000.
    EXPECT_EQ(saved_[0].id, QStringLiteral("staff-%1").arg(Clock::instance().nowMicros() / 1000));
    EXPECT_FALSE(formOpen());
}

// A change to one member redraws that member's card alone; the others stay as they were.
TEST_F(StaffScreensTest, TheListRedrawsOnlyTheMemberThatChanged) {
    roster_ = {member("staff-1", StaffRole::waiter), member("staff-2", StaffRole::manager)};
    showList();
    // The pointers are kept to compare identity: the same address after the refresh means the card
    // was not built again. A card that may have been replaced is looked up by name instead.
    QWidget *first = find("staffList.card.staff-1");
    QWidget *second = find("staffList.card.staff-2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    roster_[1].isActive = false;
    container_->invalidate(staffListProvider);
    settle();
    EXPECT_EQ(find("staffList.card.staff-1"), first);
    ASSERT_NE(find<QLabel>("staffList.card.staff-2.second"), nullptr);
    EXPECT_TRUE(find<QLabel>("staffList.card.staff-2.second")->text().contains("Inactive"));
    // The empty notice stays in the widget tree and is only hidden, so its visibility is tested
    // and not its existence.
    EXPECT_FALSE(find("staffList.empty")->isVisibleTo(&window()));

    roster_.clear();
    container_->invalidate(staffListProvider);
    settle();
    EXPECT_EQ(find("staffList.card.staff-1"), nullptr);
    EXPECT_TRUE(find("staffList.empty")->isVisibleTo(&window()));
}

// The first save is refused and must leave the form open with its message. The second gets no
// answer in time and must close the form as if it were queued, since the data is expected to sync
// later.
TEST_F(StaffScreensTest, AMessageKeepsTheFormAndASlowSaveCountsAsQueued) {
    roster_ = {member("staff-7", StaffRole::manager)};
    showList();
    tap("staffList.card.staff-7");
    ASSERT_TRUE(formOpen());
    EXPECT_EQ(find<QLabel>("staffForm.title")->text(), "Edit Manager");
    answer_ = "Permission denied. Sign in as admin and try again.";
    click("staffForm.save");
    EXPECT_EQ(snackText(), "Permission denied. Sign in as admin and try again.");
    EXPECT_TRUE(formOpen());
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0].pinHash, PinHash::hashLegacy("1234"));  // a blank PIN keeps the stored one

    // The old message is removed, so the next check can only read the one from the second save.
    snacks().clear();
    answer_.reset();
    hold_ = true;
    click("staffForm.save");
    // The save is still waiting at the gate when twelve seconds pass, which is longer than the
    // form waits for an answer.
    clock_->advance(12'000);
    settle();
    EXPECT_EQ(snackText(), "Saved locally, will sync when online");
    EXPECT_FALSE(formOpen());
    // The waiting save is let through before the test ends, because it still writes to saved_ when
    // it resumes.
    gate_.release();
    settle();
}

TEST_F(StaffScreensTest, ZonesArrivingAfterTheFormOpenedCanBeAssigned) {
    showList();
    click("staffList.add");
    ASSERT_TRUE(formOpen());
    EXPECT_EQ(find("staffForm.zone.z1"), nullptr);
    Zone hall;
    hall.id = "z1";
    hall.name = "Hall";
    // The zones arrive while the form is already open, so the form has to add the choice without
    // being opened again.
    zones_.add({hall});
    settle();
    click("staffForm.zone.z1");
    type("staffForm.name", "Ravi");
    type("staffForm.mobile", "9876543210");
    type("staffForm.pin", "2468");
    click("staffForm.save");
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0].assignedZoneIds, QStringList({"z1"}));
}

TEST_F(StaffScreensTest, DeleteAsksFirst) {
    roster_ = {member("staff-9", StaffRole::kitchen)};
    showList();
    tap("staffList.card.staff-9");
    click("staffForm.delete");
    click("confirmDialog.cancel");
    EXPECT_TRUE(removed_.isEmpty());
    // The button can be pressed again because cancelling the question leaves the form open.
    click("staffForm.delete");
    click("confirmDialog.confirm");
    EXPECT_EQ(removed_, QStringList({"staff-9"}));
    EXPECT_FALSE(formOpen());
}

TEST_F(StaffScreensTest, AFailedDeleteKeepsTheFormAndSaysWhy) {
    roster_ = {member("staff-9", StaffRole::kitchen)};
    removeRefused_ = true;
    showList();
    tap("staffList.card.staff-9");
    click("staffForm.delete");
    click("confirmDialog.confirm");
    EXPECT_EQ(removed_, QStringList({"staff-9"}));
    EXPECT_TRUE(formOpen());
    // The snack shows the first text of the failure; the second, "offline", is not shown.
    EXPECT_EQ(snackText(), "Could not delete — check connection");
}

// On a phone's third of a row a role too long to stand beside its icon breaks onto two lines;
// every role keeps its icon and the six stay one height.
TEST_F(StaffScreensTest, OnAPhoneEveryRoleKeepsItsIconAndTheRolesStayOneHeight) {
    // The size is set before the form opens, so the roles are laid out for the phone from the
    // start.
    window().resize(393, 851);
    showList();
    click("staffList.add");
    ASSERT_TRUE(formOpen());
    settle();
    // A negative height means none has been measured; the first button sets the height the other
    // five must match.
    int height = -1;
    for (int i = 0; i < 6; ++i) {
        auto *role = find<QAbstractButton>(QStringLiteral("staffForm.role.%1").arg(i));
        ASSERT_NE(role, nullptr) << i;
        EXPECT_FALSE(role->icon().isNull()) << role->text().toStdString();
        if (height < 0) height = role->height();
        EXPECT_EQ(role->height(), height) << role->text().toStdString();
    }
    // The break is part of the button's text, so it is checked as a newline.
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("staffForm.role.4"))->text(), QStringLiteral("DELIVERY\nBOY"));
}

// Choosing a role shows and hides its own blocks (PIN, screen access, designation, zones, the
// kitchen filter), but the role chips above and the salary and Save below stay where they are:
// a tap aimed at the next control lands on it. The blocks keep their order.
TEST_F(StaffScreensTest, ChoosingARoleMovesNoControlAboveOrBelowItsBlocks) {
    window().resize(393, 851);
    showList();
    click("staffList.add");
    ASSERT_TRUE(formOpen());
    // Positions are mapped to the window, so widgets with different parents can be compared.
    auto where = [this](const char *name) {
        QWidget *w = find(QString::fromUtf8(name));
        return w ? w->mapTo(&window(), QPoint(0, 0)) : QPoint(-1, -1);
    };
    // The same open form is resized, so the rule is also checked after a change from a narrow to a
    // wide layout.
    for (const QSize size : {QSize(393, 851), QSize(1366, 768)}) {
        window().resize(size);
        settle();
        // The reference points are taken again for each size, after the layout has settled; only
        // movement caused by choosing a role counts.
        const QPoint roles = where("staffForm.role.0");
        const QPoint salary = where("staffForm.salary");
        // The order jumps between roles, so blocks are swapped in different combinations, and it
        // ends on role 0, which is where the second size begins.
        for (int i : {5, 2, 1, 3, 4, 0}) {
            click(QStringLiteral("staffForm.role.%1").arg(i));
            EXPECT_EQ(where("staffForm.role.0"), roles) << "role " << i << " at " << size.width();
            EXPECT_EQ(where("staffForm.salary"), salary) << "role " << i << " at " << size.width();
        }
        const QPoint blocks = where("staffForm.roleBlocks");
        EXPECT_LT(roles.y(), blocks.y()) << "the role's blocks below the roles";
        EXPECT_LT(blocks.y(), salary.y()) << "and above the salary";
    }
}

}  // namespace

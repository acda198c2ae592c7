/*
 * Runs the mirrors that copy expenses, parties, attendance marks and salary payments from the
 * cloud into local boxes. BackOfficeMirrorTest replaces the session with one the test sets, and
 * counts the listeners that are live as role and business change. TwoDevicesTest lets a mirror
 * subscribe through this device's store and then makes the phone's store current, so later writes
 * come from another device on the same engine. A write needs drainEvents() before a box is
 * checked, and 400 ms more before refreshes are counted.
 */
#include "core/sync/back_office_mirrors.h"

#include "core/database/database_service.h"
#include "core/database/repositories/expenses_repository.h"
#include "core/firebase/firebase_service.h"
#include "mirror_fixture.h"

#include <gtest/gtest.h>

namespace {

using livesync::liveSyncSessionProvider;

Expense expense(const QString &id, const DateTime &at, double amount = 250) {
    Expense e;
    e.id = id;
    e.title = "Gas refill";
    e.amount = amount;
    e.category = "Gas";
    e.paymentMethod = "Cash";
    e.dateTime = at;
    return e;
}

Party party(const QString &id, const QString &name) {
    Party p;
    p.id = id;
    p.name = name;
    p.createdAt = DateTime::local(2025, 3, 1);
    return p;
}

// With no business given the session has an empty activeBusinessId. The uid "u1" is also the
// restaurant part of the paths checked below.
AuthSession signedIn(const QString &role, const QString &business = "") {
    AuthSession s;
    s.uid = "u1";
    s.role = role;
    s.activeBusinessId = business;
    return s;
}

// The session as a plain piece of state the test sets.
const auto testSession = state::StateProvider<std::optional<AuthSession>>(
    "testSession", [](state::Ref &) -> std::optional<AuthSession> { return std::nullopt; });

class BackOfficeMirrorTest : public MirrorTest {
protected:
    // The replaced body watches testSession, so a new value set there reaches the mirrors as a
    // change of session.
    std::vector<state::Override> sessionFromTest() {
        return {liveSyncSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(testSession); })};
    }
    // The flush rebuilds what depends on the session before this returns, so listeners can be
    // counted straight away. keep() must have run first, as `container` is null until then.
    void setSession(std::optional<AuthSession> session) {
        container->notifier(testSession).setState(std::move(session));
        container->flush();
    }
    // The two mirrors as the providers that own them run them.
    void keepBothMirrors() {
        // Both mirrors run in one provider body and share one counter, so `refreshes` is the sum
        // of the two.
        keep(
            [this](state::Ref &ref) {
                livesync::runExpenseLiveSync(ref, [this] { ++refreshes; });
                livesync::runPartyLiveSync(ref, [this] { ++refreshes; });
            },
            sessionFromTest());
    }
};

TEST_F(BackOfficeMirrorTest, OnlyOwnersManagersAndCashiersMirror) {
    ScriptedCloud cloud;
    FirebaseService::setStore(&cloud);
    keepBothMirrors();
    EXPECT_EQ(cloud.live(), 0u);

    // Two listeners mean one for expenses and one for parties. The waiter, kitchen and delivery
    // rows each follow an allowed role, so they also show that its listeners were closed. "Admin"
    // gets none because the role is compared with its case.
    struct Case {
        const char *role;
        std::size_t listeners;
    } cases[] = {{"admin", 2},   {"waiter", 0},   {"manager", 2}, {"kitchen", 0},
                 {"cashier", 2}, {"delivery", 0}, {"Admin", 0}};
    for (const Case &c : cases) {
        setSession(signedIn(c.role));
        EXPECT_EQ(cloud.live(), c.listeners) << c.role;
    }
    setSession(std::nullopt);
    EXPECT_EQ(cloud.live(), 0u);
}

TEST_F(BackOfficeMirrorTest, ABusinessSwitchStartsTheMirrorsAgainUnderTheNewRoot) {
    ScriptedCloud cloud;
    FirebaseService::setStore(&cloud);
    keepBothMirrors();
    setSession(signedIn("admin"));
    // The path is built from this stored id when a mirror subscribes, and setSession() is what
    // makes the mirrors subscribe again. In the other order they would restart under the old root.
    session.insert("activeBusinessId", "b2");
    setSession(signedIn("admin", "b2"));

    // Closed listeners stay in cloud.listeners, so only the active ones are collected.
    QStringList live;
    for (const auto &l : cloud.listeners)
        if (l->active) live << l->path;
    EXPECT_EQ(live, QStringList({"restaurants/u1/businesses/b2/expenses", "restaurants/u1/businesses/b2/parties"}));
}

// Two devices of one restaurant on one engine: the phone writes, the till mirrors.
class TwoDevicesTest : public BackOfficeMirrorTest {
protected:
    TwoDevicesTest() : phone(engine, "u1") {}

    // The till's mirror of expenses into its own box, built while the gateway is the till's.
    void startTillMirror() {
        keep([this](state::Ref &ref) {
            livesync::listenIntoBox(ref, livesync::expenseMirror(*till.expenses, DateTime::now()),
                                    [this] { ++refreshes; });
        });
        // From here on saves go out as the phone's, while the mirror keeps the subscription it has
        // already opened through `device`.
        FirebaseService::setStore(&phone);
    }
    bool tillHas(const QString &id) { return till.expenses->containsKey(id); }

    EngineStore phone;
    // Only the mirror is given till.expenses, so a record found there has come through it.
    OtherDeviceBoxes till;
    ExpensesRepository phoneExpenses;
};

TEST_F(TwoDevicesTest, AnExpenseSavedOnOneDeviceReachesTheOthersBoxAndItsDeleteToo) {
    startTillMirror();
    run(phoneExpenses.save(expense("e1", DateTime::local(2025, 3, 10, 9))));
    testing_support::drainEvents();
    ASSERT_TRUE(tillHas("e1"));
    EXPECT_EQ(till.expenses->get("e1")->amount, 250);
    EXPECT_TRUE(log.contains("[ExpenseSync] applied 1 record(s) from another device"));
    // Applying a record starts a 400 ms pause before the refresh, so the count is checked only
    // after that.
    advance(400);
    EXPECT_EQ(refreshes, 1);

    Expense edited = expense("e1", DateTime::local(2025, 3, 10, 9), 300);
    run(phoneExpenses.save(edited));
    testing_support::drainEvents();
    EXPECT_EQ(till.expenses->get("e1")->amount, 300);

    run(phoneExpenses.remove("e1"));
    testing_support::drainEvents();
    EXPECT_FALSE(tillHas("e1"));
    advance(400);
    EXPECT_EQ(refreshes, 2);  // the edit and the delete came within 400 ms: one refresh

    // Older than the 30 days the mirror follows.
    run(phoneExpenses.save(expense("old", DateTime::local(2025, 2, 7, 12))));
    testing_support::drainEvents();
    // Thirty days before noon on 10 March 2025 is noon on 8 February, so this record is a day too
    // early.
    EXPECT_FALSE(tillHas("old"));
}

TEST_F(TwoDevicesTest, TheMirrorRecoversFromAStreamError) {
    startTillMirror();
    run(phoneExpenses.save(expense("before", DateTime::local(2025, 3, 10, 8))));
    testing_support::drainEvents();
    ASSERT_TRUE(tillHas("before"));

    // This ends the mirror's subscription. The expense saved next is written while nothing
    // listens, which is why it is missing at first.
    device.breakListeners(cloud::Error(cloud::ErrorCode::Unavailable, "connection lost"));
    EXPECT_TRUE(log.contains("[ExpenseSync] stream error: unavailable: connection lost"));
    run(phoneExpenses.save(expense("during", DateTime::local(2025, 3, 10, 9))));
    testing_support::drainEvents();
    EXPECT_FALSE(tillHas("during"));

    // The first retry comes after 2 s. Its new subscription delivers the whole collection, and so
    // also what was written during the gap.
    advance(2000);
    EXPECT_TRUE(tillHas("during"));
    run(phoneExpenses.save(expense("after", DateTime::local(2025, 3, 10, 10))));
    testing_support::drainEvents();
    EXPECT_TRUE(tillHas("after"));
    // The renewed subscription is again on `device`, although the phone's store is the current one
    // by then, and the broken one no longer counts.
    EXPECT_EQ(device.liveListeners(), 1u);
}

TEST_F(TwoDevicesTest, APartyPushedByAnotherDeviceReachesThisDevicesBox) {
    keepBothMirrors();
    setSession(signedIn("cashier"));
    // The session has to be set before this line: the mirrors subscribe only once the role allows
    // it, and must do so through this device's store.
    FirebaseService::setStore(&phone);
    run(FirebaseService::syncParty(party("p1", "Fresh Farms")));
    testing_support::drainEvents();
    const auto stored = DatabaseService::partiesBox().get("p1", nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Fresh Farms");
    EXPECT_TRUE(log.contains("[PartySync] applied 1 record(s) from another device"));
}

TEST_F(TwoDevicesTest, MarksAndPaymentsOfTheLast200DaysReachTheOtherDesks) {
    keep(
        [this](state::Ref &ref) {
            livesync::runAttendanceLiveSync(ref, [this] { ++refreshes; });
            livesync::runSalaryPaymentLiveSync(ref, [this] { ++refreshes; });
        },
        sessionFromTest());
    setSession(signedIn("manager"));
    FirebaseService::setStore(&phone);

    auto payment = [](const QString &id, const DateTime &at) {
        SalaryPayment p;
        p.id = id;
        p.staffId = "s1";
        p.staffName = "Ravi";
        p.amount = 2000;
        p.dateTime = at;
        p.type = "salary";
        return p;
    };
    AttendanceRecord mark;
    mark.date = DateTime::local(2025, 3, 9);
    mark.staffId = "s1";
    // The id is derived from the staff id and the date, so the date has to be set first.
    mark.id = AttendanceRecord::idFor("s1", mark.date);
    mark.status = "present";
    mark.markedAt = DateTime::local(2025, 3, 9, 10);
    run(FirebaseService::syncAttendance(mark));
    run(FirebaseService::syncSalaryPayment(payment("recent", DateTime::local(2025, 3, 10, 9))));
    // 200 days before 10 March 2025 at noon is 22 August 2024 at noon.
    run(FirebaseService::syncSalaryPayment(payment("inWindow", DateTime::local(2024, 8, 22, 13))));
    // An hour before the window opens, as "inWindow" is an hour after it. Together they pin the
    // limit to the time of day and not just the date.
    run(FirebaseService::syncSalaryPayment(payment("tooOld", DateTime::local(2024, 8, 22, 11))));
    testing_support::drainEvents();

    const auto stored = DatabaseService::attendanceBox().get(mark.id, nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, "present");
    EXPECT_TRUE(DatabaseService::salaryPaymentsBox().containsKey("recent"));
    EXPECT_TRUE(DatabaseService::salaryPaymentsBox().containsKey("inWindow"));
    EXPECT_FALSE(DatabaseService::salaryPaymentsBox().containsKey("tooOld"));
    EXPECT_TRUE(log.contains("[AttendanceSync] applied 1 record(s) from another device"));
    advance(400);
    // Each mirror delays its own refresh: one for the attendance mark, and one shared by the two
    // payments that were accepted.
    EXPECT_EQ(refreshes, 2);

    // A waiter's tablet mirrors neither.
    setSession(signedIn("waiter"));
    EXPECT_EQ(device.liveListeners(), 0u);
}

}  // namespace

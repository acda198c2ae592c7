// The shift gates, the cash in and out dialog, the histories and the cashier gates driven
// headless over one in-process engine.
#include "cash_world.h"

#include "core/security/pin_hash.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/auth_providers.h"
#include "features/auth/staff_roster.h"
#include "features/dayclose/cash_inout_dialog.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cashier_gates.h"
#include "features/dayclose/close_history.h"
#include "features/dayclose/counter_pick_gate.h"
#include "features/dayclose/day_close_history_screen.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/shift_gate.h"
#include "features/dayclose/start_shift_gate.h"
#include "features/dayclose/z_history_screen.h"
#include "features/dayclose/z_report_screen.h"
#include "features/settings/settings_notifier.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"
#include "support/test_support.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace cash_testing;
using namespace features::dayclose;

namespace {

using Current = state::AsyncValue<std::optional<CashSession>>;

// Joins the cash world, with its cloud engine and two tills, to the screen harness. CashWorld is
// the first base, so it is built before the harness and destroyed after it. A test builds its
// container first, then shows a screen on it, clicks, and calls settle() to let the answers in
// before it checks anything.
class GateScreensTest : public CashWorld, protected testing_support::ScreenHarness {
protected:
    using CashWorld::settle;  // the cloud's answers too
    // The order matters. The window closes first because its screens were handed the container by
    // reference. The session load and the cloud's answers are then drained while the container and
    // the boxes still exist, as members are destroyed only after this body has run.
    ~GateScreensTest() override {
        closeWindow();
        waitForSession();
        settle();
    }
    // The stored session loads on a worker thread; it must be done before the boxes close.
    void waitForSession() {
        // Without a container nothing has read the session through one, so there is no load to
        // wait for.
        if (!container) return;
        testing_support::waitUntil([this] { return container->read(authLoadedProvider).hasValue(); }, 10'000, 1);
    }

    // A fresh window with a snack-bar host; `screen` becomes its page.
    template <typename W>
    W *show(W *screen) {
        openWindow();
        return ScreenHarness::show(screen);
    }
    // Replaces the whole container. Values cached by the earlier one go with it, and its overrides
    // do not carry over, so each call must list all the overrides its case needs.
    void useContainer(std::vector<state::Override> overrides) {
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    // Builds a cashier for the roster. An empty PIN leaves pinHash as it was constructed instead
    // of storing the hash of an empty text, and the start gate tells such a member apart from one
    // who must type a PIN.
    static StaffMember member(const QString &id, const QString &name, const QString &pin) {
        StaffMember m;
        m.id = id;
        m.name = name;
        m.role = StaffRole::cashier;
        if (!pin.isEmpty()) m.pinHash = PinHash::hashLegacy(pin);
        return m;
    }

    // Declared before the container so that it is destroyed after it: members go in reverse order,
    // and the providers may still use the boxes until the container is gone.
    testing_support::LocalBoxes boxes;
    std::unique_ptr<state::ProviderContainer> container;
};

// Walks through three states of the current shift: known to be absent, not known yet, and open but
// already counted. Only the unknown one lets billing go on.
TEST_F(GateScreensTest, RequireOpenShiftRefusesWithTheRegionsTextWhileTheScreenIsShown) {
    // Data holding nullopt means the answer came and there is no shift. That differs from
    // loading() below, which has no answer at all.
    useContainer({currentCashSessionProvider.overrideWithValue(Current::data(std::nullopt))});
    auto *screen = show(new QWidget);
    EXPECT_FALSE(requireOpenShift(*container, screen));
    EXPECT_EQ(snackText(), "Start a day before billing — open it on the Cashier screen.");
    EXPECT_EQ(tillSessionIdNow(*container), std::nullopt);

    useContainer({currentCashSessionProvider.overrideWithValue(Current::loading())});
    EXPECT_TRUE(requireOpenShift(*container, screen)) << "no value yet: billing goes on";

    // A shift whose cash has been counted no longer takes bills, so countedAt alone is enough for
    // a refusal. The screen is hidden before the call to show that the return value does not
    // depend on whether the message can be displayed.
    CashSession counted = shift("s1");
    counted.countedAt = DateTime::now();
    useContainer({currentCashSessionProvider.overrideWithValue(Current::data(counted))});
    screen->hide();
    EXPECT_FALSE(requireOpenShift(*container, screen)) << "refused, though nothing is shown off screen";
}

// Calls startShift directly, without the gate's widgets, and checks the returned shift, the two
// stored documents and the refresh of the cached float.
TEST_F(GateScreensTest, StartShiftOpensTheCountersShiftOnceAndRefreshesTheLastFloat) {
    int floatBuilds = 0;
    // The "2" here ends up as the shift's counterId and also names the lock document, counter_2.
    useContainer({activeCounterProvider.overrideWithValue(ActiveCounter{true, "2", true}),
                  lastClosingFloatProvider.overrideWith([&](state::Ref &) -> QCoro::Task<std::optional<double>> {
                      // Counts how often the provider is built. The read before the opening makes
                      // it 1. The read afterwards makes it 2 only if startShift invalidated the
                      // provider, since a cached value would leave it at 1.
                      ++floatBuilds;
                      co_return 5.0;
                  })});
    container->read(lastClosingFloatProvider);
    settle();
    const std::optional<CashSession> opened =
        run(startShift(container.get(), StaffSignIn{"st-1", "Ravi", "cashier"}, 0));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->counterId, "2");
    EXPECT_EQ(opened->shiftNumber, 1);
    EXPECT_EQ(opened->cashierName, "Ravi");
    EXPECT_EQ(opened->openingFloat, 0);
    // An opening writes the session and the lock of its counter, and the lock points back to the
    // session by id. Both are checked because later openings and closings rely on the pair
    // agreeing.
    ASSERT_TRUE(stored(kSessions + opened->sessionId));
    EXPECT_EQ(stored(kLocks + "counter_2")->value("sessionId"), QVariant(opened->sessionId));
    container->read(lastClosingFloatProvider);
    settle();
    EXPECT_EQ(floatBuilds, 2) << "invalidated after the opening";

    EXPECT_FALSE(run(startShift(container.get(), std::nullopt, 10))) << "the counter already has its shift";
    EXPECT_EQ(floatBuilds, 2);
}

// Takes the gate through one whole opening: prefilled values, sign-in with and without a PIN, a
// bad float, a good one, and a second press once the shift is open.
TEST_F(GateScreensTest, StartGatePrefillsTheFloatAndOpensTheShiftOfWhoeverSignedIn) {
    // A closed shift already in the store must not stand in the way. The gate still opens a new
    // one, and openSessions() further down returns one shift, not two.
    put(kSessions + "older", closing(shift("older")).toMap());
    // These values feed the texts checked below: the float 150.5 is shown with two decimals as
    // "150.50", and the shift number 2 becomes "Start Day 2".
    useContainer({activeCounterProvider.overrideWithValue(ActiveCounter{}),
                  lastClosingFloatProvider.overrideWith(
                      [](state::Ref &) -> QCoro::Task<std::optional<double>> { co_return 150.5; }),
                  nextShiftNumberProvider.overrideWith([](state::Ref &) -> QCoro::Task<int64_t> { co_return 2; }),
                  staffRosterProvider.overrideWithValue(state::AsyncValue<std::vector<StaffMember>>::data(
                      {member("st-1", "Meera", "1234"), member("st-2", "Arjun", "")}))});
    show(new StartShiftGate(*container));
    auto *floatField = shown<AppTextField>(names::kStartFloat);
    auto *start = shown<AppButton>(names::kStartButton);
    ASSERT_TRUE(floatField && start);
    EXPECT_EQ(floatField->text(), "150.50");
    EXPECT_EQ(start->text(), "Start Day 2");
    EXPECT_FALSE(start->isEnabled()) << "nobody signed in yet";

    click(names::signInStaff("st-2"));
    EXPECT_TRUE(shown(names::kSignInNoPin));
    EXPECT_FALSE(shown(names::kSignInPin)) << "a member without a PIN gets no PIN field";

    click(names::signInStaff("st-1"));
    auto *pin = shown<AppTextField>(names::kSignInPin);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->field()->echoMode(), QLineEdit::Password);
    // Setting the fourth digit is enough to sign in. There is no confirm button, so the start
    // button follows the PIN text on each change, in both directions.
    pin->field()->setText("1234");
    EXPECT_TRUE(start->isEnabled());
    pin->field()->setText("123");
    EXPECT_FALSE(start->isEnabled()) << "one digit less signs out again";
    // The field holds "123". The x is dropped, the 4 makes "1234", and the 5 is dropped because
    // four digits are already there. The PIN is complete again, so the button comes back on.
    QTest::keyClicks(pin->field(), "x45");
    EXPECT_EQ(pin->text(), "1234") << "digits only, at most four";
    EXPECT_TRUE(start->isEnabled());

    floatField->setText("");
    // Sent as key presses so that the field filters them as it would real typing. The minus sign
    // and the letter are dropped and the point stays. A lone point passes the filter but is no
    // number, so the refusal has to come from the button.
    QTest::keyClicks(floatField->field(), "-a.");
    EXPECT_EQ(floatField->text(), ".") << "only digits and the point";
    click(names::kStartButton);
    EXPECT_EQ(snackText(), "Enter a valid opening float.");

    // Cleared so that the next check cannot be met by a message left from the step before.
    snacks().clear();
    // Zero is a valid float: a drawer may start empty. Only text that gives no number is refused.
    floatField->setText("0");
    click(names::kStartButton);
    settle();
    EXPECT_EQ(snackText(), "Day 2 started · float ₹0");
    const std::vector<CashSession> open = run(cashSessions().openSessions());
    ASSERT_EQ(open.size(), 1u);
    // The shift belongs to the member whose PIN was accepted last, not to st-2, who was tapped
    // first.
    EXPECT_EQ(open[0].cashierName, "Meera");
    EXPECT_EQ(open[0].cashierId, "st-1");
    EXPECT_EQ(open[0].cashierRole, "cashier");

    snacks().clear();
    // The gate is shown here without CashierGates around it, so it stays on screen after the
    // opening and can be pressed again. The counter now has its shift, so the second opening is
    // refused and the text says so.
    click(names::kStartButton);
    settle();
    EXPECT_EQ(snackText(), "A day is already open (or offline). Please wait…");
}

// Checks that the gate listens to the settings while it is shown. The country changes the word
// from Day to Shift in both the heading and the button, while the shift number stays 2.
TEST_F(GateScreensTest, StartGateFollowsAChangeOfCountryOnScreen) {
    useContainer({activeCounterProvider.overrideWithValue(ActiveCounter{}),
                  nextShiftNumberProvider.overrideWith([](state::Ref &) -> QCoro::Task<int64_t> { co_return 2; }),
                  staffRosterProvider.overrideWithValue(state::AsyncValue<std::vector<StaffMember>>::data({}))});
    show(new StartShiftGate(*container));
    auto *start = shown<AppButton>(names::kStartButton);
    ASSERT_TRUE(start);
    // Compares the whole text and skips hidden labels, so an old heading that was merely hidden
    // would not count as shown.
    const auto labelShown = [this](const QString &text) {
        for (const QLabel *label : window().findChildren<QLabel *>())
            if (label->isVisible() && label->text() == text) return true;
        return false;
    };
    EXPECT_TRUE(labelShown("Start your Day to begin billing"));
    EXPECT_EQ(start->text(), "Start Day 2");

    // Another business, or the owner's change of country: the gate says it without being opened again.
    ASSERT_TRUE(run(container->notifier(settingsProvider).setCountry("AE")));
    settle();
    EXPECT_TRUE(labelShown("Start your Shift to begin billing"));
    EXPECT_FALSE(labelShown("Start your Day to begin billing"));
    EXPECT_EQ(start->text(), "Start Shift 2");
}

TEST_F(GateScreensTest, CashInIsValidatedOnTheButtonRecordedAndReported) {
    useContainer({});
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    auto *screen = show(new QWidget);
    openCashInOutDialog(screen, *container, true, "s1");
    settle();
    ASSERT_TRUE(shown(names::kCashInOut));
    // Saves with the amount still empty. The complaint appears inside the amount field and not as
    // a snack bar, which is why the loop below searches that field's own labels.
    click(names::kCashInOutSave);
    bool told = false;
    for (QLabel *l : shown(names::kCashInOutAmount)->findChildren<QLabel *>())
        told = told || (l->isVisible() && l->text() == "Enter a valid amount");
    EXPECT_TRUE(told);
    EXPECT_TRUE(shown(names::kCashInOut)) << "a bad amount keeps the dialog open";
    // The check runs before any write, so the stored shift has no movement yet.
    EXPECT_TRUE(stored(kSessions + "s1")->value("paidIn").toList().isEmpty());

    shown<AppTextField>(names::kCashInOutAmount)->setText("12.5");
    click(names::kCashInOutSave);
    settle();
    EXPECT_FALSE(shown(names::kCashInOut)) << "closed after the write";
    EXPECT_EQ(snackText(), "Cash In recorded");
    const QVariantList paidIn = stored(kSessions + "s1")->value("paidIn").toList();
    ASSERT_EQ(paidIn.size(), 1);
    EXPECT_EQ(paidIn[0].toMap().value("amount").toDouble(), 12.5);
    // The reason field was left untouched, so the movement is stored with the dialog's own label
    // as its reason.
    EXPECT_EQ(paidIn[0].toMap().value("reason"), QVariant("Cash In"));

    // Out of a shift that is no longer open: the dialog still closes, with the connection text.
    snacks().clear();
    openCashInOutDialog(screen, *container, false, "missing");
    settle();
    shown<AppTextField>(names::kCashInOutAmount)->setText("3");
    click(names::kCashInOutSave);
    settle();
    EXPECT_FALSE(shown(names::kCashInOut));
    EXPECT_EQ(snackText(), "Could not record — check your connection.");
}

// With the cloud silent, the dialog waits for a limited time, then reports success because the
// movement is queued. The test follows it to the other till to show that the queued write really
// arrives.
TEST_F(GateScreensTest, ACashInWithTheCloudSilentReportsSuccessAndLandsOnReconnect) {
    useContainer({});
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    auto *screen = show(new QWidget);
    first.link->setOnline(false);
    openCashInOutDialog(screen, *container, true, "s1");
    settle();
    shown<AppTextField>(names::kCashInOutAmount)->setText("40");
    // The spaces around the text are there to be trimmed: the stored reason checked at the end has
    // none.
    shown<AppTextField>(names::kCashInOutReason)->setText(" Owner top-up ");
    click(names::kCashInOutSave);
    // There is no settle() after the click, so this looks at the dialog while the save is still
    // pending.
    EXPECT_TRUE(shown(names::kCashInOut)) << "still waiting";
    EXPECT_FALSE(shown<QAbstractButton>(names::kCashInOutCancel)->isEnabled()) << "saving disables both buttons";
    // Six seconds is how long a movement waits for its write before it counts as queued. Only then
    // does the dialog close and report success.
    advance(6'000);
    EXPECT_FALSE(shown(names::kCashInOut));
    EXPECT_EQ(snackText(), "Cash In recorded");
    first.link->setOnline(true);
    advance(1'000);
    // Reads through the second till, so the amount of 40 must have come from the cloud and not
    // from what the first till keeps locally.
    use(second);
    const auto session = run(cashSessions().openSessions());
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0].totalPaidIn(), 40) << "the second till sees the movement";
    EXPECT_EQ(session[0].paidIn[0].reason, "Owner top-up");
}

// Closing the dialog in the middle of a save does not cancel the write. It only removes the place
// that would have reported the result.
TEST_F(GateScreensTest, ADismissedCashDialogStillWritesButSaysNothing) {
    useContainer({});
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    auto *screen = show(new QWidget);
    first.link->setOnline(false);
    CashInOutDialog *dialog = openCashInOutDialog(screen, *container, false, "s1");
    settle();
    shown<AppTextField>(names::kCashInOutAmount)->setText("7");
    click(names::kCashInOutSave);
    dialog->close();  // as a tap outside it would
    settle();
    first.link->setOnline(true);
    // Seven seconds go beyond the six-second wait, so a late message would have appeared by now.
    // The empty snack text therefore shows there is none, while the movement itself is stored.
    advance(7'000);
    EXPECT_EQ(snackText(), "");
    EXPECT_EQ(stored(kSessions + "s1")->value("paidOut").toList().size(), 1);
}

TEST_F(GateScreensTest, ATapHandsTheReportInputsToTheZReportScreen) {
    std::vector<ZReportInputs> opened;
    // The opener is replaced by one that records its inputs, so the test sees what a tap hands
    // over without building the report screen.
    useContainer({zReportOpenerProvider.overrideWithValue(
        ZReportOpener([&](QWidget *, state::ProviderContainer &, const ZReportInputs &in) { opened.push_back(in); }))});
    CashSession closed = closing(shift("c1"));
    closed.codSales = 30;
    closed.billCount = 4;
    put(kSessions + "c1", closed.toMap());
    // Builds the day from the one closed shift, so the day's figures must equal that shift's:
    // sales of 30 and a shift count of 1.
    DayClose day = DayClose::fromClosedSessions({closed}, "Asha", "2026-03-14");
    put(kDayCloses + "2026-03-14-x", day.toMap());

    show(new ZHistoryScreen(*container));
    QTest::mouseClick(shown(names::historyRow(names::kZHistory, 0)), Qt::LeftButton);
    settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_FALSE(opened[0].isDayReport);
    EXPECT_EQ(opened[0].session.sessionId, "c1");
    EXPECT_EQ(opened[0].session.codSales, 30);
    EXPECT_EQ(opened[0].session.billCount, 4);
    // A report for a single shift leaves the count at 0. The day report below sets it to the
    // number of shifts it covers.
    EXPECT_EQ(opened[0].shiftCount, 0);

    show(new DayCloseHistoryScreen(*container));
    QTest::mouseClick(shown(names::historyRow(names::kDayCloseHistory, 0)), Qt::LeftButton);
    settle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[1].isDayReport);
    // The day report travels as a session with an id made from the date. The stored document's key
    // ends in "-x" and the id does not, so it comes from the day's own data.
    EXPECT_EQ(opened[1].session.sessionId, "day-2026-03-14");
    EXPECT_EQ(opened[1].shiftCount, 1);
    EXPECT_EQ(opened[1].session.codSales, 30);
}

// A stack whose top the test decides.
struct FakeStack : RouteStack {
    bool onTop = true;
    bool isTop(const Route *) const override { return onTop; }
    // Popping and removing do nothing, so the route under test stays in place whatever is asked of
    // it.
    void pop(QVariant) override {}
    void remove(Route *, QVariant) override {}
};

// A tap on a day has to load its shifts before the report can open, and by then another page may
// be on top. The history must check again when the answer arrives, not only at the tap.
TEST_F(GateScreensTest, ADayTappedAndThenCoveredOpensNothing) {
    int opened = 0;
    useContainer({zReportOpenerProvider.overrideWithValue(
        ZReportOpener([&](QWidget *, state::ProviderContainer &, const ZReportInputs &) { ++opened; }))});
    CashSession closed = closing(shift("c1"));
    put(kSessions + "c1", closed.toMap());
    put(kDayCloses + "d", DayClose::fromClosedSessions({closed}, "Asha", "2026-03-14").toMap());
    FakeStack stack;
    auto *route = show(new Route);
    // The history sits inside this route, and the route answers whether it is on top by asking the
    // fake stack. The flag can then change between the tap and the answer.
    route->setStack(&stack);
    auto *layout = new QVBoxLayout(route);
    layout->addWidget(new DayCloseHistoryScreen(*container));
    settle();
    QTest::mouseClick(shown(names::historyRow(names::kDayCloseHistory, 0)), Qt::LeftButton);
    stack.onTop = false;  // another page came over the history while the shifts loaded
    settle();
    EXPECT_EQ(opened, 0);
    // The dropped tap leaves nothing behind: the same row works again as soon as the page is back
    // on top.
    stack.onTop = true;
    QTest::mouseClick(shown(names::historyRow(names::kDayCloseHistory, 0)), Qt::LeftButton);
    settle();
    EXPECT_EQ(opened, 1);
}

// Each history reads its own collection. One closed shift gives the shift history exactly one row,
// index 0, while the day history stays empty until a day close is stored.
TEST_F(GateScreensTest, HistoriesListFromTheCloudAndSayWhenEmpty) {
    useContainer({});
    show(new ZHistoryScreen(*container));
    EXPECT_TRUE(shown(names::historyEmpty(names::kZHistory)));
    put(kSessions + "c1", closing(shift("c1")).toMap());
    show(new ZHistoryScreen(*container));
    EXPECT_TRUE(shown(names::historyRow(names::kZHistory, 0)));
    EXPECT_FALSE(shown(names::historyRow(names::kZHistory, 1)));

    show(new DayCloseHistoryScreen(*container));
    EXPECT_TRUE(shown(names::historyEmpty(names::kDayCloseHistory)));
}

// Checks which gate wins. In the first case both the pick and the shift are missing, and the pick
// is shown. Without a required pick, a known absence of a shift shows the start gate.
TEST_F(GateScreensTest, CashierGatesShowThePickThenTheStartGateThenTheCashier) {
    auto *cashier = new QWidget;
    useContainer({counterPickRequiredProvider.overrideWithValue(true),
                  currentCashSessionProvider.overrideWithValue(Current::data(std::nullopt))});
    show(new CashierGates(cashier, *container));
    EXPECT_TRUE(shown(names::kCounterPick));
    cashier = new QWidget;
    useContainer({counterPickRequiredProvider.overrideWithValue(false),
                  currentCashSessionProvider.overrideWithValue(Current::data(std::nullopt))});
    show(new CashierGates(cashier, *container));
    EXPECT_TRUE(shown(names::kStartGate));
    cashier = new QWidget;
    // An error carries no value, so whether a shift is open is unknown. As with loading in
    // requireOpenShift, unknown is not treated as closed.
    useContainer({counterPickRequiredProvider.overrideWithValue(false),
                  currentCashSessionProvider.overrideWithValue(Current::error(QStringLiteral("down")))});
    show(new CashierGates(cashier, *container));
    EXPECT_TRUE(cashier->isVisible()) << "an error without a value lets the cashier through";
}

}  // namespace

// What the cash and day close screen decides, without widgets.
#include "features/dayclose/day_close_model.h"
#include "core/region/region_config.h"
#include "core/utils/clock.h"

#include <gtest/gtest.h>

using namespace features::dayclose;

namespace {

// Most cases run under both regions on purpose, since wording (day or shift), currency, decimals
// and payment rows differ between them.
const RegionConfig &india = RegionConfig::india();
const RegionConfig &uae = RegionConfig::uae();

// Returns an optional because the access checks also accept nobody signed in, which the table
// below passes as nullopt.
std::optional<AuthSession> user(const QString &role) {
    AuthSession s;
    s.role = role;
    s.name = "Asha";
    return s;
}

CashSession shiftOf(const QString &id, const QString &status, const QString &counter, int64_t number,
                    const DateTime &openedAt) {
    CashSession s;
    s.sessionId = id;
    s.status = status;
    s.counterId = counter;
    s.shiftNumber = number;
    s.openedAt = openedAt;
    s.cashierName = "Meera";
    s.totalSales = 1000;
    // A closed shift gets an end one hour after its opening, so 09:05 becomes 09:05 to 10:05. An
    // open shift has no end.
    if (status == "closed") s.closedAt = openedAt.addSeconds(3600);
    return s;
}

// Dividers become "--", so a single comparison checks the labels, their order and where the lines
// fall between them.
QStringList labels(const FigureRows &rows) {
    QStringList out;
    for (const FigureRow &r : rows) out << (r.kind == FigureRow::Kind::divider ? QStringLiteral("--") : r.label);
    return out;
}

// Returns a pointer into the rows it was given, or null when no row has the label. The rows must
// outlive the pointer.
const FigureRow *rowNamed(const FigureRows &rows, const QString &label) {
    for (const FigureRow &r : rows)
        if (r.label == label) return &r;
    return nullptr;
}

TEST(DayCloseAccess, RolesThatManageAndBlindMode) {
    // Nobody signed in is a case of its own and must be refused like a role without access.
    struct Case {
        std::optional<AuthSession> user;
        bool manages;
    } cases[] = {{user("admin"), true},    {user("manager"), true},   {user("cashier"), true}, {user("waiter"), false},
                 {user("kitchen"), false}, {user("delivery"), false}, {std::nullopt, false}};
    for (const auto &c : cases)
        EXPECT_EQ(canManageCash(c.user), c.manages) << (c.user ? c.user->role.toStdString() : "nobody");

    CashSession byCashier;
    byCashier.cashierRole = "cashier";
    // A cashier is blind even with no shift at all, while for an admin it takes a shift that a
    // cashier opened.
    EXPECT_TRUE(isBlindMode(user("cashier"), std::nullopt));
    EXPECT_TRUE(isBlindMode(user("admin"), byCashier)) << "the owner looking at a cashier's shift";
    EXPECT_FALSE(isBlindMode(user("manager"), CashSession{}));
    EXPECT_FALSE(isBlindMode(user("admin"), std::nullopt));
}

TEST(DayCloseBody, FollowsTheSessionAndAccess) {
    using Current = CurrentShift;
    // The two data values differ only in what they hold: a session means an open shift, an empty
    // optional means that loading finished and found none.
    const Current open = Current::data(CashSession{});
    const Current none = Current::data(std::nullopt);
    EXPECT_EQ(dayCloseBodyFor(Current::loading(), true), DayCloseBody::loading);
    EXPECT_EQ(dayCloseBodyFor(Current::error(QStringLiteral("offline")), true), DayCloseBody::error);
    // Access is decided ahead of the session, or a waiter would see the drawer while a shift runs.
    EXPECT_EQ(dayCloseBodyFor(open, false), DayCloseBody::notPermitted) << "even with an open shift";
    EXPECT_EQ(dayCloseBodyFor(none, true), DayCloseBody::start);
    EXPECT_EQ(dayCloseBodyFor(open, true), DayCloseBody::openShift);
}

class NoShiftTest : public ::testing::Test {
protected:
    // Fixes the present at 21:00 on one day, so the times counted back from it don't depend on
    // when the tests run.
    ScopedManualClock clock{DateTime::local(2026, 3, 14, 21, 0).microsecondsSinceEpoch()};
    DateTime hoursAgo(int h) { return DateTime::now().addSeconds(-3600 * h); }
};

TEST_F(NoShiftTest, CountsOnlyThisCountersUnfiledShifts) {
    // Of the five shifts a, b and c are pending. "filed" is left out because a day close lists it,
    // and open2 because it is still open.
    const std::vector<CashSession> shifts = {
        shiftOf("a", "closed", "1", 1, hoursAgo(10)), shiftOf("b", "closed", "1", 2, hoursAgo(6)),
        shiftOf("c", "closed", "2", 1, hoursAgo(8)), shiftOf("filed", "closed", "1", 3, hoursAgo(30)),
        shiftOf("open2", "open", "2", 2, hoursAgo(1))};
    DayClose filed;
    filed.shiftIds = {"filed"};
    filed.closedAt = hoursAgo(20);
    ActiveCounter counter;
    counter.counterId = "1";
    counter.enabled = true;

    NoShiftView view = noShiftViewOf({filed}, shifts, counter, false, india);
    ASSERT_EQ(view.pending.size(), 3u);
    EXPECT_EQ(view.pending[0].sessionId, "a") << "earliest opening first";
    // By opening time the pending shifts run a (10 hours ago), c (8), b (6), whatever counter they
    // belong to.
    EXPECT_EQ(view.counterPending, 2);
    // With counters enabled only counter 1 is counted: a and b are pending, so the next is 3.
    EXPECT_EQ(view.startTitle, "Open Day 3");
    EXPECT_EQ(view.startButton, "Start Day 3");
    EXPECT_TRUE(view.showTodaySoFar);
    // The last close was 20 hours ago and open2 opened 1 hour ago, so the day has begun again.
    EXPECT_FALSE(view.dayClosed) << "a shift opened after the last close";

    // With counters disabled all three pending shifts count, so the next number is 4. The other
    // region calls it a shift and not a day.
    counter.enabled = false;
    EXPECT_EQ(noShiftViewOf({filed}, shifts, counter, false, uae).startTitle, "Open Shift 4");

    // A blind viewer must not learn the day's totals from the cards either, so both are hidden.
    const NoShiftView blind = noShiftViewOf({filed}, shifts, counter, true, uae);
    EXPECT_FALSE(blind.showTodaySoFar);
    EXPECT_FALSE(blind.showDayClosed);

    // With no earlier shift there is nothing to continue, and the title carries no number.
    const NoShiftView fresh = noShiftViewOf({}, {}, counter, false, uae);
    EXPECT_EQ(fresh.startTitle, "Start the Shift");
    EXPECT_EQ(fresh.startButton, "Start Shift");
}

TEST_F(NoShiftTest, TheDayIsClosedUntilANewShiftOpens) {
    const std::vector<CashSession> filedShifts = {shiftOf("a", "closed", "1", 1, hoursAgo(10))};
    DayClose day;
    day.shiftIds = {"a"};
    // The only shift opened 10 hours ago and the close came 2 hours ago, so nothing is newer than
    // the close.
    day.closedAt = hoursAgo(2);
    ActiveCounter counter;
    NoShiftView view = noShiftViewOf({day}, filedShifts, counter, false, india);
    EXPECT_TRUE(view.dayClosed);
    EXPECT_TRUE(view.showDayClosed);
    EXPECT_FALSE(view.showTodaySoFar);

    std::vector<CashSession> reopened = filedShifts;
    // A shift opened 1 hour ago, after the close, is enough to take the closed card away. It need
    // not be finished.
    reopened.push_back(shiftOf("b", "open", "1", 1, hoursAgo(1)));
    EXPECT_FALSE(noShiftViewOf({day}, reopened, counter, false, india).showDayClosed);
}

TEST_F(NoShiftTest, TodaySoFarRows) {
    std::vector<CashSession> pending = {shiftOf("a", "closed", "1", 0, DateTime::local(2026, 3, 14, 9, 5)),
                                        shiftOf("b", "closed", "2", 3, DateTime::local(2026, 3, 14, 14, 0))};
    // Without a closing time the row shows the opening alone, with no dash and no second time.
    pending[1].closedAt.reset();
    pending[1].cashierName = "Arjun";
    const TodaySoFar today = todaySoFarOf(pending, uae);
    EXPECT_EQ(today.closedText, "2 shifts closed");
    // Each shift made by the helper has sales of 1000.
    EXPECT_DOUBLE_EQ(today.netSales, 2000);
    ASSERT_EQ(today.rows.size(), 2u);
    EXPECT_EQ(today.rows[0].chip, "Shift 1") << "number 0 shows its place in the list";
    EXPECT_EQ(today.rows[0].line, "09:05 AM – 10:05 AM  ·  Meera");
    // The counter is named for counter 2, while the row of counter 1 above carries the shift
    // number alone.
    EXPECT_EQ(today.rows[1].chip, "C2 · Shift 3");
    EXPECT_EQ(today.rows[1].line, "02:00 PM  ·  Arjun");
    // One entry takes the singular, and this region counts days instead of shifts.
    EXPECT_EQ(todaySoFarOf({pending[0]}, india).closedText, "1 day closed");
}

// The common starting point: float 500, cash sales 1000, 100 paid in and 120 of till expenses,
// which makes 1480 expected in the drawer. The 300 by card never reach it. Tests change single
// fields from here.
OpenShiftInputs openInputs() {
    OpenShiftInputs in;
    in.session.sessionId = "s1";
    in.session.shiftNumber = 2;
    in.session.cashierName = "Meera";
    in.session.openingFloat = 500;
    in.session.paidIn = {CashMovement{100, "change", DateTime::now()}};
    in.sales.cashSales = 1000;
    in.sales.cardSales = 300;
    in.till.spend = 120;
    in.till.expenses = 120;
    return in;
}

// Pins the smallest difference that counts. At 0.004 the drawer is balanced, while 0.005 either
// way is reported and shown as 0.01, so the tone and the text must switch at the same point.
TEST(OpenShift, VarianceAtTheHalfHundredth) {
    OpenShiftInputs in = openInputs();
    // The variance is one of the reconciliation figures, so they are revealed before the rows are
    // read.
    in.revealed = true;
    const double expected = 500 + 1000 + 100 - 120;
    struct Case {
        double delta;
        QString text;
        VarianceTone tone;
    } cases[] = {{0.004, "Balanced", VarianceTone::balanced},
                 {0.005, "Over by AED 0.01", VarianceTone::over},
                 {-0.005, "Short by AED 0.01", VarianceTone::shortfall},
                 {-20, "Short by AED 20.00", VarianceTone::shortfall}};
    for (const auto &c : cases) {
        in.typedCount = expected + c.delta;
        const OpenShiftView v = openShiftViewOf(in, uae);
        EXPECT_DOUBLE_EQ(v.expectedCash, expected);
        const FigureRow *variance = rowNamed(v.reconcile, "Variance");
        ASSERT_TRUE(variance);
        EXPECT_EQ(variance->text, c.text) << c.delta;
        EXPECT_EQ(variance->tone, c.tone) << c.delta;
    }
}

TEST(OpenShift, BlindFiguresStayHiddenUntilTheCountLocks) {
    OpenShiftInputs in = openInputs();
    in.session.cashierRole = "cashier";
    in.blind = true;
    // Exactly the expected 1480 is typed, and the figures still stay hidden: a blind cashier gets
    // no hint that the count is right.
    in.typedCount = 1480;
    OpenShiftView v = openShiftViewOf(in, india);
    EXPECT_FALSE(v.showSales);
    EXPECT_FALSE(v.showFigures);
    EXPECT_FALSE(v.showXReport);
    // A typed count is enough to reconcile, even while the figures are hidden.
    EXPECT_TRUE(v.reconcileEnabled);
    EXPECT_TRUE(v.countInstruction.contains("LOCKS"));

    // The time of the count is what marks it as locked, and locking is what reveals the figures to
    // a blind cashier.
    in.session.countedAt = DateTime::now();
    in.session.countedCash = 1500;
    in.typedCount = 9999;  // the stored count wins once locked
    v = openShiftViewOf(in, india);
    EXPECT_TRUE(v.locked);
    EXPECT_TRUE(v.showSales);
    EXPECT_TRUE(v.showFigures);
    EXPECT_TRUE(v.drawerLocked);
    EXPECT_DOUBLE_EQ(*v.count, 1500);
    // The stored 1500 against the expected 1480 gives 20 over. Using the typed 9999 would give a
    // very different figure.
    EXPECT_DOUBLE_EQ(v.variance, 1500 - 1480);
    EXPECT_EQ(v.countInstruction, "Count locked. The variance is shown below — it can't be changed.");
}

TEST(OpenShift, CardsAndButtons) {
    OpenShiftInputs in = openInputs();
    // Zero stands for a shift without a number, so the title leaves it out.
    in.session.shiftNumber = 0;
    OpenShiftView v = openShiftViewOf(in, uae);
    EXPECT_EQ(v.openTitle, "Shift is OPEN");
    EXPECT_EQ(v.openSubtitle, "Meera · float AED 500.00");
    EXPECT_EQ(v.closeLabel, "Close Shift & Print Shift Report");
    EXPECT_EQ(openShiftViewOf(in, india).closeLabel, "Close Day & Print Z-Report");
    EXPECT_FALSE(v.reconcileEnabled) << "no count typed";
    // Trailing letters make the whole entry invalid instead of being cut off as 12.5, while spaces
    // around a number are accepted.
    EXPECT_EQ(typedAmount("12.5x"), std::nullopt);
    EXPECT_EQ(typedAmount(" 12.50 "), 12.5);
    in.typedCount = 100;
    // A count is typed this time, so it is the busy flag alone that disables the button.
    in.busy = true;
    EXPECT_FALSE(openShiftViewOf(in, uae).reconcileEnabled);

    // The reconciliation rows: paid in shown, no paid out, the till line.
    in.busy = false;
    in.revealed = true;
    // Money paid in gets a row because there is some, and money paid out gets none because nothing
    // was paid out.
    EXPECT_EQ(labels(openShiftViewOf(in, uae).reconcile),
              (QStringList{"Opening float", "+ Cash sales", "+ Cash in", "- Expenses (till)", "--", "Expected cash",
                           "Counted cash", "--", "Variance"}));
}

TEST(OpenShift, ClosingFloatCapLine) {
    CashSession s;
    s.openingFloat = 300;
    // The arguments are the session, the closing float as typed, the counted cash and the region.
    // Keeping 600 out of 500 would leave minus 100 to bank, so the bank figure stops at 0 and a
    // line announces the cap.
    ClosingFloatView v = closingFloatOf(s, 600, 500, india);
    EXPECT_DOUBLE_EQ(v.cashToBank, 0);
    EXPECT_EQ(v.capLine, "Closing float is more than the counted cash — it will be capped at ₹500 on close.");
    // Nothing typed means the opening float of 300 is kept, and 500 less 300 leaves 200 to bank.
    v = closingFloatOf(s, std::nullopt, 500, india);
    EXPECT_DOUBLE_EQ(v.closingFloat, 300) << "the opening float stands in";
    EXPECT_DOUBLE_EQ(v.cashToBank, 200);
    EXPECT_TRUE(v.capLine.isEmpty());
    // A negative entry becomes 0 and is not taken as it stands.
    EXPECT_DOUBLE_EQ(closingFloatOf(s, -5, 500, india).closingFloat, 0);
}

TEST(SalesRows, RegionAndPartnerRules) {
    SessionSales s;
    s.cashSales = 100;
    // Some partners and custom methods have no sales on purpose, to see which rows are left out.
    s.aggregatorSales = {{"talabat", 0}, {"swiggy", 50}, {"eateasy", 20}};
    s.customSales = {{"Voucher", 0}, {"Sodexo", 15}};
    s.tips = 5;
    s.cardTips = 2;
    s.discounts = 3;
    s.billCount = 4;
    s.voidCount = 1;
    // Card keeps its row at zero, while Voucher at zero gets none and Sodexo with 15 does.
    EXPECT_EQ(labels(salesRows(s, 100, uae, false)),
              (QStringList{"Cash", "Card", "EatEasy (settle)", "Sodexo", "--", "Total sales", "VAT collected",
                           "Tips (not in sales)", "Bills / Voids"}));
    // This region adds the UPI row and names the tax GST. The call also passes true as its last
    // argument, and the card tips and discounts join the list.
    EXPECT_EQ(labels(salesRows(s, 100, india, true)),
              (QStringList{"Cash", "Card", "UPI", "EatEasy (settle)", "Sodexo", "--", "Total sales", "GST collected",
                           "Tips (not in sales)", "  of which card tips", "Discounts", "Bills / Voids"}));
    // The rows are a temporary, but they live until the end of this statement, so reading through
    // the returned pointer is fine here. Keeping the pointer for later would not be. The figures
    // are 4 bills and 1 void.
    EXPECT_EQ(rowNamed(salesRows(s, 100, uae, false), "Bills / Voids")->text, "4 / 1");
}

}  // namespace

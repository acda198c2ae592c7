/*
 * Checks the plain functions behind the shift gate, the counter pick, cash in and out, and the
 * close history: values go in, and an answer or a screen text comes out. The tests are tables or
 * runs of single expectations, with no store set up. The region matters in many of the texts,
 * where India speaks of a day and the UAE of a shift. Amounts are both written and parsed here,
 * because the parser must read back what the writer puts in the field.
 */
#include "core/region/region_config.h"
#include "core/widgets/money_input_formatter.h"
#include "features/dayclose/cash_inout_model.h"
#include "features/dayclose/close_history_model.h"
#include "features/dayclose/counter_pick_model.h"
#include "features/dayclose/shift_gate_model.h"

#include <gtest/gtest.h>

using namespace features::dayclose;

namespace {

// countedAt is what marks the drawer as counted; the shift itself is not closed by it.
CashSession openShift(bool counted) {
    CashSession s;
    s.sessionId = QStringLiteral("s1");
    if (counted) s.countedAt = DateTime::local(2026, 3, 14, 20, 0);
    return s;
}

TEST(ShiftGateModel, ProviderStatesGiveTheGateAnswersAndTextsInBothRegions) {
    using Value = std::optional<CashSession>;
    // An empty optional inside a loaded state means that no shift is open, which differs from a
    // state with no value yet.
    const Value none;
    const Value open = openShift(false);
    const Value counted = openShift(true);
    // A reload or an error that still carries the previous value. The table expects the answers of
    // that value, so a short loss of connection does not close the cashier screen.
    const auto kept = [](const Value &v) { return CurrentShift::loading().withPrevious(&v); };
    const auto failedKeeping = [](const Value &v) {
        return CurrentShift::error(QStringLiteral("offline")).withPrevious(&v);
    };
    // One state must give three matching answers: whether billing is refused, which till session
    // is named, and which screen shows. A state without a value refuses nothing but names no
    // session. A counted drawer refuses billing yet keeps the cashier screen.
    struct Case {
        const char *what;
        CurrentShift state;
        ShiftRefusal refusal;
        std::optional<QString> tillSession;
        CashierGate gate;
    } cases[] = {
        {"no value yet", CurrentShift::loading(), ShiftRefusal::none, std::nullopt, CashierGate::waiting},
        {"error without a value", CurrentShift::error(QStringLiteral("x")), ShiftRefusal::none, std::nullopt,
         CashierGate::cashier},
        {"no open shift", CurrentShift::data(none), ShiftRefusal::noOpenShift, std::nullopt, CashierGate::startShift},
        {"open shift", CurrentShift::data(open), ShiftRefusal::none, QStringLiteral("s1"), CashierGate::cashier},
        {"counted drawer", CurrentShift::data(counted), ShiftRefusal::drawerCounted, std::nullopt,
         CashierGate::cashier},
        {"open, kept while reloading", kept(open), ShiftRefusal::none, QStringLiteral("s1"), CashierGate::cashier},
        {"none, kept after an error", failedKeeping(none), ShiftRefusal::noOpenShift, std::nullopt,
         CashierGate::startShift},
        {"counted, kept while reloading", kept(counted), ShiftRefusal::drawerCounted, std::nullopt,
         CashierGate::cashier},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shiftRefusalOf(c.state), c.refusal) << c.what;
        EXPECT_EQ(tillSessionIdOf(c.state), c.tillSession) << c.what;
        EXPECT_EQ(cashierGateFor(false, c.state), c.gate) << c.what;
        // The pick wins over the shift state in all eight cases.
        EXPECT_EQ(cashierGateFor(true, c.state), CashierGate::counterPick) << c.what << ": the pick comes first";
    }
    EXPECT_EQ(refusalText(ShiftRefusal::noOpenShift, RegionConfig::india()),
              "Start a day before billing — open it on the Cashier screen.");
    EXPECT_EQ(refusalText(ShiftRefusal::noOpenShift, RegionConfig::uae()),
              "Start a shift before billing — open it on the Cashier screen.");
    EXPECT_EQ(refusalText(ShiftRefusal::drawerCounted, RegionConfig::india()),
              "Drawer already counted — close this day, then start the next one.");
    EXPECT_EQ(refusalText(ShiftRefusal::drawerCounted, RegionConfig::uae()),
              "Drawer already counted — close this shift, then start the next one.");
    EXPECT_EQ(refusalText(ShiftRefusal::none, RegionConfig::uae()), "");
}

TEST(ShiftGateModel, WhoOpensAShiftFallsBackInOrder) {
    AuthSession cashier;
    cashier.uid = "owner-1";
    // The spaces here and in staffId must be gone from the opener, which gets "Asha" and
    // "staff-3".
    cashier.name = "  Asha  ";
    cashier.staffId = " staff-3 ";
    cashier.role = "cashier";
    // Blank name and role drive the last fallbacks: the role becomes "admin", the name takes the
    // role, and the staff id takes the uid.
    AuthSession bare;
    bare.uid = "owner-1";
    bare.name = "  ";
    bare.role = "";
    AuthSession manager = bare;
    manager.role = "manager";
    // A PIN sign-in supplies the staff id, name and role, but the uid stays the session's, so the
    // owner remains owner-1.
    const StaffSignIn pin{"staff-9", "Ravi", "manager"};
    struct Case {
        const char *what;
        std::optional<AuthSession> session;
        std::optional<StaffSignIn> staff;
        ShiftOpener expected;
    } cases[] = {
        {"owner chip on a cashier's session", cashier, std::nullopt, {"owner-1", "Asha", "staff-3", "cashier"}},
        {"a PIN sign-in wins", cashier, pin, {"owner-1", "Ravi", "staff-9", "manager"}},
        {"no name: the role, no staff id: the owner",
         manager,
         std::nullopt,
         {"owner-1", "manager", "owner-1", "manager"}},
        {"nothing at all", bare, std::nullopt, {"owner-1", "admin", "owner-1", "admin"}},
        {"signed out", std::nullopt, std::nullopt, {"", "admin", "", "admin"}},
    };
    for (const Case &c : cases) EXPECT_EQ(shiftOpenerFor(c.session, c.staff), c.expected) << c.what;

    // The opener's uid goes to openedBy and the name to cashierName. A new shift is neither
    // counted nor closed and has no movements.
    const CashSession s = newShift(cases[0].expected, 150.5, 3, "2", DateTime::local(2026, 3, 14, 9, 0), "id-1");
    EXPECT_EQ(s.status, "open");
    EXPECT_EQ(s.cashierName, "Asha");
    EXPECT_EQ(s.openedBy, "owner-1");
    EXPECT_EQ(s.openingFloat, 150.5);
    EXPECT_EQ(s.shiftNumber, 3);
    EXPECT_EQ(s.counterId, "2");
    EXPECT_EQ(s.appVersion, "");
    EXPECT_FALSE(s.countedAt || s.closedAt);
    EXPECT_TRUE(s.paidIn.empty() && s.paidOut.empty());
}

TEST(ShiftGateModel, TheFloatIsPrefilledOnceOverABlankFieldOnly) {
    // The arguments are the last float, whether the field was filled before, and its present text.
    // A field with nothing but spaces counts as blank.
    EXPECT_EQ(floatPrefill(150, false, ""), QStringLiteral("150"));
    EXPECT_EQ(floatPrefill(150.5, false, "  "), QStringLiteral("150.50"));
    // Rounds to the nearest hundredth, so half of one becomes 0.01.
    EXPECT_EQ(floatPrefill(0.005, false, ""), QStringLiteral("0.01"));
    EXPECT_EQ(floatPrefill(150, false, "20"), std::nullopt) << "typed text stays";
    EXPECT_EQ(floatPrefill(150, true, ""), std::nullopt) << "at most once";
    EXPECT_EQ(floatPrefill(0, false, ""), std::nullopt);
    EXPECT_EQ(floatPrefill(std::nullopt, false, ""), std::nullopt);

    // Zero is a valid opening float and must differ from the empty answer for text that is no
    // amount.
    EXPECT_EQ(parseOpeningFloat("0"), 0.0);
    EXPECT_EQ(parseOpeningFloat(" 12.5 "), 12.5);
    for (const char *bad : {"", ".", "-1", "1..2", "abc"}) EXPECT_EQ(parseOpeningFloat(bad), std::nullopt) << bad;
}

// A written amount stays one the amount field accepts and reads back: no grouping, no symbol.
TEST(ShiftGateModel, AWrittenAmountIsOneTheFieldTakesAndReadsBack) {
    // Whole amounts are written without decimals, others with two. 99.999 is not whole, so it is
    // rounded to "100.00" and reads back as 100.
    struct Case {
        double amount;
        const char *text;
        double readBack;
    } cases[] = {{186071, "186071", 186071},
                 {186071.5, "186071.50", 186071.5},
                 {1234567.25, "1234567.25", 1234567.25},
                 {99.999, "100.00", 100}};
    for (const Case &c : cases) {
        const QString text = fieldAmountText(c.amount);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.amount;
        EXPECT_TRUE(MoneyInputFormatter::accepts(text)) << c.text;
        EXPECT_DOUBLE_EQ(*parseOpeningFloat(text), c.readBack) << c.text;
    }
}

TEST(ShiftGateModel, StartGateTextsFollowTheRegion) {
    // The number is optional: with none given, the label ends after the region's word for a shift.
    EXPECT_EQ(startButtonLabel(RegionConfig::uae(), 3), "Start Shift 3");
    EXPECT_EQ(startButtonLabel(RegionConfig::india(), std::nullopt), "Start Day");
    EXPECT_EQ(shiftStartedText(RegionConfig::uae(), 3, "AED 12.50"), "Shift 3 started · float AED 12.50");
    EXPECT_EQ(shiftNotStartedText(RegionConfig::india()), "A day is already open (or offline). Please wait…");
    EXPECT_EQ(startGateHeading(RegionConfig::uae()), "Start your Shift to begin billing");
    EXPECT_EQ(whoOpensText(RegionConfig::india()), "Who is opening this day?");
}

TEST(ShiftGateModel, CandidatesAreActiveManagersAndCashiersByNameIgnoringCase) {
    auto member = [](const char *id, const char *name, StaffRole role, bool active = true) {
        StaffMember m;
        m.id = id;
        m.name = name;
        m.role = role;
        m.isActive = active;
        return m;
    };
    // Two entries test the filters: 3 is a waiter, and 4 is a cashier but not active.
    const std::vector<StaffMember> roster = {
        member("1", "zara", StaffRole::cashier), member("2", "Arjun", StaffRole::manager),
        member("3", "Bina", StaffRole::waiter), member("4", "anil", StaffRole::cashier, false),
        member("5", "Meera", StaffRole::cashier)};
    QStringList ids;
    for (const StaffMember &m : shiftCandidates(roster)) ids << m.id;
    EXPECT_EQ(ids, QStringList({"2", "5", "1"}));
}

TEST(CounterPickModel, TheRequirementAndTheCounters) {
    EXPECT_FALSE(counterPickRequired(false, true, false, false)) << "identity still loading";
    // The base case: the first two flags are set and the last two clear. Changing one of them, as
    // the lines around do, removes the need to pick.
    EXPECT_TRUE(counterPickRequired(true, true, false, false));
    EXPECT_FALSE(counterPickRequired(true, false, false, false));
    EXPECT_FALSE(counterPickRequired(true, true, true, false));
    EXPECT_FALSE(counterPickRequired(true, true, false, true));
    // The list is held between 2 and 9 counters, so 12 gives 9 and 1 gives 2.
    EXPECT_EQ(pickableCounters(12).size(), 9);
    EXPECT_EQ(pickableCounters(1), QStringList({"1", "2"}));
    EXPECT_EQ(pickableCounters(3), QStringList({"1", "2", "3"}));
}

TEST(CounterPickModel, HoldersAndChipLabels) {
    // Each claim starts with a counter, a device id and a device name. Claims 2 and 4 have an
    // empty device id, so they cannot be taken for this device's own.
    const std::vector<CounterClaim> claims = {{"1", "other", "Front Till", std::nullopt},
                                              {"2", "", "  ", std::nullopt},
                                              {"3", "me", "This Till", std::nullopt},
                                              {"4", "", "Old Till", std::nullopt}};
    EXPECT_EQ(counterHolder(claims, "1", "me"), "Front Till");
    EXPECT_EQ(counterHolder(claims, "2", "me"), "another device") << "an empty device id still shows a holder";
    EXPECT_EQ(counterHolder(claims, "3", "me"), "") << "this device's own claim names no holder";
    EXPECT_EQ(counterHolder(claims, "4", "me"), "Old Till");
    // No claim and an own claim both give an empty holder, so the empty text cannot tell them
    // apart.
    EXPECT_EQ(counterHolder(claims, "5", "me"), "");
    // Counter 1 shows its bill series and leaves out the holder, even when there is one.
    EXPECT_EQ(counterChipLabel("1", "Front Till"), "Counter 1 (W series)");
    EXPECT_EQ(counterChipLabel("4", "Old Till"), "Counter 4 · Old Till");
    EXPECT_EQ(counterChipLabel("3", ""), "Counter 3");
    EXPECT_EQ(takeOverTitle("2"), "Counter 2 is already taken");
    EXPECT_EQ(takeOverMessage("2", ""),
              "Counter 2 is registered to another device. Two devices on one counter share a bill series, so both "
              "would issue the same bill number.\n\nTake it over only if that device is no longer billing.");
    EXPECT_EQ(leaveOpenShiftText("3"), "Close Counter 3's shift first — this device is still billing into it.");
    EXPECT_EQ(assignFailedText("2"), "Could not set this device to Counter 2.");
}

TEST(CashInOutModel, AmountReasonAndMessages) {
    // Zero is refused here, unlike an opening float: a movement of nothing is no movement.
    for (const char *bad : {"", ".", "0", "0.00", " "}) EXPECT_EQ(parseMovementAmount(bad), std::nullopt) << bad;
    EXPECT_EQ(parseMovementAmount("12.5"), 12.5);
    const DateTime at = DateTime::local(2026, 3, 14, 12, 0);
    // A blank reason falls back to the direction, and a given one is trimmed.
    EXPECT_EQ(cashMovement(true, 12.5, "  ", at).reason, "Cash In");
    EXPECT_EQ(cashMovement(false, 3, "", at).reason, "Cash Out");
    EXPECT_EQ(cashMovement(false, 3, " Supplier ", at).reason, "Supplier");
    EXPECT_EQ(cashMovement(false, 3, "", at).at, at);
    EXPECT_EQ(movementResultText(true, true), "Cash In recorded");
    EXPECT_EQ(movementResultText(false, false), "Could not record — check your connection.");
    EXPECT_EQ(cashInOutReasonHint(false), "e.g. Supplier payment");
}

TEST(CloseHistoryModel, BadgesStatusesAndVarianceTones) {
    auto session = [](const char *counter, int64_t number, double variance) {
        CashSession s;
        s.counterId = counter;
        s.shiftNumber = number;
        s.variance = variance;
        return s;
    };
    // A shift number of 0 and a blank counter are left out, down to an empty badge when both are
    // missing.
    EXPECT_EQ(shiftBadge(session("2", 3, 0), RegionConfig::uae()), "C2 · Shift 3");
    EXPECT_EQ(shiftBadge(session("2", 0, 0), RegionConfig::uae()), "C2");
    EXPECT_EQ(shiftBadge(session("1", 3, 0), RegionConfig::india()), "Day 3");
    EXPECT_EQ(shiftBadge(session(" ", 0, 0), RegionConfig::uae()), "");
    // Differences under 0.005 count as balanced, since they would round to 0.00.
    EXPECT_EQ(varianceTone(0.004), VarianceTone::balanced);
    EXPECT_EQ(varianceTone(-0.004), VarianceTone::balanced);
    EXPECT_EQ(varianceTone(0.005), VarianceTone::over);
    EXPECT_EQ(varianceTone(-0.01), VarianceTone::shortfall);
    EXPECT_EQ(shiftStatusText(session("1", 1, 0.004), RegionConfig::uae()), "Balanced");
    EXPECT_EQ(shiftStatusText(session("1", 1, 12.5), RegionConfig::uae()), "Over AED 12.50");
    // The word carries the sign, so the amount is shown without a minus.
    EXPECT_EQ(shiftStatusText(session("1", 1, -25), RegionConfig::uae()), "Short AED 25.00");
    CashSession named = session("1", 1, 0);
    EXPECT_EQ(shiftSubtitle(named), "—");
    named.cashierName = "Asha";
    named.billCount = 1;
    EXPECT_EQ(shiftSubtitle(named), "Asha · 1 bills");
    named.openedAt = DateTime::local(2026, 3, 14, 21, 5);
    EXPECT_EQ(shiftTitle(named), "Sat 14 Mar · 09:05 PM");
}

TEST(CloseHistoryModel, DayCloseRowsAndReportPeriod) {
    DayClose d;
    d.date = "2026-03-14";
    d.closedAt = DateTime::local(2026, 3, 14, 23, 40);
    d.openedAt = DateTime::local(2026, 3, 14, 9, 0);
    d.shiftCount = 1;
    // The day comes from date and the time from closedAt.
    EXPECT_EQ(dayCloseTitle(d), "Sat 14 Mar 2026 · 11:40 PM");
    EXPECT_EQ(dayCloseSubtitle(d), "1 shift");
    // Midnight of the date, not the opening at 09:00.
    EXPECT_EQ(dayReportStart(d), DateTime::local(2026, 3, 14));
    d.shiftCount = 2;
    d.billCount = 1;
    EXPECT_EQ(dayCloseSubtitle(d), "2 shifts · 1 bills");
    d.variance = 0.004;
    // The sign follows the raw variance, before rounding, so 0.004 shows as plus 0.00.
    EXPECT_EQ(dayCloseVarianceText(d, RegionConfig::uae()), "+AED 0.00");
    d.variance = -0.01;
    EXPECT_EQ(dayCloseVarianceText(d, RegionConfig::uae()), "-AED 0.01");
    // This cannot be parsed as a date: the title shows the text as it is, and the report starts at
    // openedAt instead of midnight.
    d.date = "day one";
    EXPECT_EQ(dayCloseTitle(d), "day one");
    EXPECT_EQ(dayReportStart(d), d.openedAt);

    DayClose early = d, late = d, older = d;
    early.date = late.date = "2026-03-14";
    older.date = "2026-03-13";
    early.closedAt = DateTime::local(2026, 3, 14, 18, 0);
    late.closedAt = DateTime::local(2026, 3, 14, 23, 0);
    // Closes later than the other two but has an earlier date. The date is compared first and the
    // closing time second, newest first, so it still sorts last.
    older.closedAt = DateTime::local(2026, 3, 15, 1, 0);
    std::vector<DayClose> days = {older, early, late};
    sortDayCloses(days);
    EXPECT_EQ(days[0].closedAt, late.closedAt);
    EXPECT_EQ(days[1].closedAt, early.closedAt);
    EXPECT_EQ(days[2].date, "2026-03-13");
}

}  // namespace

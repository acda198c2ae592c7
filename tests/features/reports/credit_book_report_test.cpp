/*
 * Checks the report on the parties' credit book, which joins two sources: the entries of each
 * party and the account movements that refer to them by id. An entry with a movement is money paid
 * or received; one without is credit given or taken. The movement also supplies the payment method
 * and the till session, by which the report can be narrowed to one shift or to entries of no
 * shift. Both tests share the data in Book.
 */
#include "features/reports/credit_book_report.h"

#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::reports;

namespace {

PartyEntry entry(const QString &id, double amount, const QString &type, const DateTime &at, const QString &note = {}) {
    return PartyEntry{id, amount, type, at, note};
}

AccountMovement movement(const QString &refId, const QString &session, const QString &method) {
    AccountMovement m;
    m.refId = refId;
    m.tillSessionId = session;
    m.method = method;
    return m;
}

// Returns the notes, not the ids: in this test data the notes say what each entry stands for,
// which makes a failed comparison readable.
QStringList ids(const std::vector<CreditReportEntry> &entries) {
    QStringList out;
    for (const auto &e : entries) out << e.note;
    return out;
}

// Its dates are local, so a test must set the zone before it creates a Book. The two midnight
// entries mark the edges of the period: the first instant of 10 March is in, that of 11 March is
// out.
struct Book {
    DateTime opened = DateTime::local(2026, 3, 10, 9);
    DateRange day{DateTime::local(2026, 3, 10), DateTime::local(2026, 3, 10)};
    std::vector<std::shared_ptr<Party>> parties;
    std::vector<AccountMovement> movements;
    CashSession shift;

    Book() {
        auto metro = std::make_shared<Party>();
        metro->name = QStringLiteral("Metro Foods");
        metro->entries = {
            entry("e1", 300, "gave", opened.addSeconds(3600), "paid from S"),
            entry("e2", 120, "gave", opened.addSeconds(4000), "pay-later bill"),
            entry("e3", 90, "got", opened.addSeconds(5000), "received, no drawer"),
            entry("e4", 60, "got", opened.addSeconds(6000), "credit purchase"),
            entry("e5", 45, "got", opened.addSeconds(7000), "from T"),
            entry("e6", 10, "gave", DateTime::local(2026, 3, 11), "next midnight"),
            entry("e7", 20, "gave", DateTime::local(2026, 3, 10), "first midnight"),
        };
        parties.push_back(metro);
        // Newest first: e1's later posting comes first, its oldest (session S) last.
        movements = {movement("e1", "T", "Card"), movement("e5", "T", "Cash"), movement("e3", "", "Bank"),
                     movement("e1", "S", "Cash"), movement("", "S", "Cash")};
        shift.sessionId = "S";
        shift.openedAt = opened;
    }
};

// Entries come newest first. Received money is 90 + 45 = 135, including the entry whose movement
// has no till session. Given credit is 120 + 20 = 140, as neither of those two has a movement.
TEST(CreditBookReportTest, SumsByMoneyAndDirectionWithinThePeriod) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const Book b;
    const auto r = reportCreditBookOf(b.parties, b.movements, b.day, std::nullopt, std::nullopt, b.opened.addSeconds(36000));
    EXPECT_EQ(ids(r.entries), QStringList({"from T", "credit purchase", "received, no drawer", "pay-later bill", "paid from S",
                                           "first midnight"}));
    EXPECT_DOUBLE_EQ(r.moneyPaidOut, 300);
    EXPECT_DOUBLE_EQ(r.moneyReceived, 135);
    EXPECT_DOUBLE_EQ(r.creditGiven, 140);
    EXPECT_DOUBLE_EQ(r.creditTaken, 60);
    EXPECT_TRUE(r.notFromDrawer.empty());
    const CreditReportEntry &paid = r.entries[4];
    EXPECT_TRUE(paid.isMoney);
    EXPECT_EQ(paid.method, "Cash");  // the oldest posting of the entry wins
    EXPECT_EQ(paid.tillSessionId, "S");
    EXPECT_EQ(paid.partyName, "Metro Foods");
    EXPECT_FALSE(r.entries[3].isMoney);
}

// Entries of another session, such as the one from T, appear in neither list. With the shift's
// opening time known, entries without a session since 9:00 are shown apart, which leaves out the
// one at midnight. Without the shift record that list stays empty. The scope for no shift makes
// the same kind of entry the main list, midnight included.
TEST(CreditBookReportTest, ShiftScopeByTheMovementsTillSession) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const Book b;
    const DateTime now = b.opened.addSeconds(36000);
    const struct {
        const char *name;
        std::optional<ReportShiftFilter> scope;
        std::optional<CashSession> shift;
        QStringList entries;
        QStringList notFromDrawer;
    } cases[] = {
        {"shift S known", ReportShiftFilter{"S", "S"}, b.shift, {"paid from S"},
         {"credit purchase", "received, no drawer", "pay-later bill"}},
        {"shift S older than today's list", ReportShiftFilter{"S", "S"}, std::nullopt, {"paid from S"}, {}},
        {"no shift", ReportShiftFilter::noShift(), std::nullopt,
         {"credit purchase", "received, no drawer", "pay-later bill", "first midnight"}, {}},
    };
    for (const auto &c : cases) {
        const auto r = reportCreditBookOf(b.parties, b.movements, b.day, c.scope, c.shift, now);
        EXPECT_EQ(ids(r.entries), c.entries) << c.name;
        EXPECT_EQ(ids(r.notFromDrawer), c.notFromDrawer) << c.name;
    }
    // Only the 300 paid from S is summed; the 120, 90 and 60 listed apart must not reach the
    // totals.
    const auto scoped = reportCreditBookOf(b.parties, b.movements, b.day, ReportShiftFilter{"S", "S"}, b.shift, now);
    EXPECT_DOUBLE_EQ(scoped.moneyPaidOut, 300);
    EXPECT_DOUBLE_EQ(scoped.creditGiven + scoped.creditTaken + scoped.moneyReceived, 0);  // the shift's list counts nowhere
}

}  // namespace

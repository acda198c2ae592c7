// The day's money checks catch the faults they stand for: a wrong total, a repeated or skipped
// number, a lost bill, a bill nobody made.
#include "steps/money_checks.h"
#include "driver/day_run.h"
#include "driver/wait.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The "addOns" key is left out when there is no add-on, so the checks meet both shapes of a stored
// line. An add-on's price counts on top of the dish's: 130 with an extra of 30 brings 160 into the
// subtotal.
QVariantMap line(const QString &name, double price, int quantity, double addOn = 0) {
    QVariantMap l{{"name", name}, {"price", price}, {"quantity", quantity}};
    if (addOn > 0) l.insert("addOns", QVariantList{QVariantMap{{"name", "extra"}, {"price", addOn}}});
    return l;
}

// 130 + 30 add-on and a 50 lassi at 5 % GST: 210 + 5.25 + 5.25 + 0.50 round-off = 221.
QVariantMap parcelBill(const QString &number) {
    // The bill carries no discount, charges or "isCancelled" key. The tests that expect it to pass
    // therefore also pin that an absent key reads as zero or as not voided.
    return {{"billNumber", number}, {"items", QVariantList{line("Chicken 65", 130, 1, 30), line("Lassi", 50, 1)}},
            {"subtotal", 210.0},    {"cgst", 5.25},
            {"sgst", 5.25},         {"roundOff", 0.5},
            {"total", 221.0}};
}

// Turns a check's outcome into text: the DriverError's message, or an empty string when the check
// passed. Any other exception goes through and fails the test. An empty result contains none of
// the looked-for phrases, so a check that misses a fault fails the EXPECT_NE comparisons below.
std::string failureOf(const std::function<void()> &check) {
    try {
        check();
    } catch (const DriverError &e) {
        return e.what();
    }
    return {};
}

TEST(MoneyChecks, ASoundBillPassesAndEachWrongFigureIsNamed) {
    EXPECT_EQ(failureOf([] { checkBillArithmetic({parcelBill("ZRBW0001")}, 5); }), "");
    // Each fault spoils a single key. The tax is judged as one sum, so a CGST of 6.25 with the
    // untouched SGST of 5.25 is reported as 11.5, where 5 % of 210 is 10.5.
    const struct {
        const char *key;
        double value;
        const char *named;
    } faults[] = {
        {"total", 222, "total 222 is not 221"},
        {"subtotal", 200, "subtotal 200 is not the sum of its lines 210"},
        {"cgst", 6.25, "tax 11.5 is not 5 % of 210"},
    };
    for (const auto &f : faults) {
        // A fresh bill for each round, so that faults do not pile up and the message can only come
        // from the key just changed.
        QVariantMap bill = parcelBill("ZRBW0001");
        bill.insert(f.key, f.value);
        const std::string failure = failureOf([&] { checkBillArithmetic({bill}, 5); });
        EXPECT_NE(failure.find("bill ZRBW0001"), std::string::npos) << f.key;
        EXPECT_NE(failure.find(f.named), std::string::npos) << failure;
    }
    // The parts add up, but the total was not rounded up to the rupee.
    QVariantMap unrounded = parcelBill("ZRBW0001");
    // 210 + 10.5 + 0 is 220.5, which agrees with the stored total. Only the rule of rounding up to
    // the rupee can object here.
    unrounded.insert("roundOff", 0.0);
    unrounded.insert("total", 220.5);
    EXPECT_EQ(failureOf([&] { checkBillArithmetic({unrounded}, 5); }),
              "bill ZRBW0001: total 220.5 is not 220.5 rounded up to the rupee (221)");
}

TEST(MoneyChecks, NumbersMustBeUniqueAndWithoutGaps) {
    // The numbers are given out of order on purpose: the order in which bills are read must not
    // matter.
    EXPECT_EQ(failureOf([] { checkNumbering({"ZRBW0002", "ZRBW0001", "ZRBW0003"}); }), "");
    EXPECT_EQ(failureOf([] {
                  checkNumbering({"ZRBW0001", "ZRBW0002", "ZRBW0002"});
              }),
              "bill number ZRBW0002 is used twice");
    EXPECT_EQ(failureOf([] { checkNumbering({"ZRBW0001", "ZRBW0003"}); }),
              "the bill numbers of series \"ZRBW\" jump from 1 to 3");
    // Each counter or device numbers its own series: each without gaps, not one across them.
    EXPECT_EQ(failureOf([] { checkNumbering({"ZRBW0001", "ZRBM0001", "ZRBW0002", "ZRBM0002"}); }), "");
    // ZRBM begins at 2 and that is not reported as a gap; the complaint is the step from 2 to 4.
    // ZRBW, with 1 and 2, is whole.
    EXPECT_EQ(failureOf([] { checkNumbering({"ZRBW0001", "ZRBM0002", "ZRBW0002", "ZRBM0004"}); }),
              "the bill numbers of series \"ZRBM\" jump from 2 to 4");
    // The two blanks in the expected text are where the empty number stands.
    EXPECT_EQ(failureOf([] { checkNumbering({"ZRBW0001", ""}); }), "bill number  has no running number");
}

TEST(MoneyChecks, TheStoredBillsAreExactlyTheOnesTheDayPrinted) {
    DayLedger day;
    // The last value marks the second bill as voided by the day; the first leaves it out and
    // counts as live.
    day.bills = {{"parcel sale", "ZRBW0001", 221}, {"offline parcel 1", "ZRBW0002", 21, true}};
    // Only the total and the void mark are changed. The subtotal and taxes still belong to the 221
    // bill, which checkLedger lets pass, since it compares the bill with the ledger and does not
    // add up its parts.
    QVariantMap offline = parcelBill("ZRBW0002");
    offline.insert("total", 21.0);
    offline.insert("isCancelled", true);
    EXPECT_EQ(failureOf([&] { checkLedger(day, {parcelBill("ZRBW0001"), offline}); }), "");

    EXPECT_NE(failureOf([&] {
                  checkLedger(day, {parcelBill("ZRBW0001")});
              }).find("the bill of \"offline parcel 1\" (ZRBW0002, total 21) is not stored"),
              std::string::npos)
        << "a lost offline bill";
    // The variants are copies, so `offline` itself stays sound for the cases that follow.
    QVariantMap changed = offline;
    changed.insert("total", 12.0);
    EXPECT_NE(failureOf([&] {
                  checkLedger(day, {parcelBill("ZRBW0001"), changed});
              }).find("printed 21 but is stored with 12"),
              std::string::npos);
    QVariantMap live = offline;
    live.insert("isCancelled", false);
    EXPECT_NE(failureOf([&] {
                  checkLedger(day, {parcelBill("ZRBW0001"), live});
              }).find("is stored as not voided"),
              std::string::npos);
    // The two bills of the day are stored correctly here, so the extra one is the only thing left
    // to report.
    EXPECT_NE(failureOf([&] {
                  checkLedger(day, {parcelBill("ZRBW0001"), offline, parcelBill("ZRBW0003")});
              }).find("1 bills are stored that the day did not make, first ZRBW0003"),
              std::string::npos);
}

}  // namespace
}  // namespace e2e

/*
 * Checks how one bill is added to two separate tallies, one per staff member and one per counter.
 * A helper builds the bill, each tally takes it through addLive, and the results are laid out as
 * seven columns so that a single table of expectations serves both. A pending bill is then checked
 * to stay out of the counter's sales.
 */
#include "core/billing/counter_takings.h"
#include "core/billing/staff_takings.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace {

// The split parts are fixed at 50, 30 and 20, so a Split bill adds up only with a total of 100.
// Counter id 2 decides which slot the counter tests read.
Bill paid(const QString &method, double total) {
    Bill b;
    b.billNumber = QStringLiteral("ZRB0001");
    b.counterId = QStringLiteral("2");
    b.staffName = QStringLiteral("Ravi");
    b.paymentMethod = method;
    b.total = total;
    b.discountAmount = 5;
    if (method == QLatin1String("Split")) {
        b.splitCash = 50;
        b.splitCard = 30;
        b.splitCredit = 20;
    }
    return b;
}

// Cash, card, UPI, credit, COD, partner, custom.
using Columns = std::array<double, 7>;

// The staff tally has no fields for the last three columns; zeros keep the array comparable with
// the counter's.
Columns columnsOf(const StaffTakings &t) {
    return {t.cash, t.card, t.upi, t.credit, 0, 0, 0};
}
Columns columnsOf(const counter_takings::Takings &t) {
    return {t.cash, t.card, t.upi, t.credit, t.cod, t.online, t.other};
}

// Where a live bill of 100 lands, by its payment method, for the staff member who rang it and for
// its counter (the staff rows keep no COD, partner or custom column).
TEST(TakingsTest, EachPaymentMethodFallsToItsColumnsForStaffAndCounter) {
    // An unknown method such as Voucher lands in the custom column, but an empty one lands in no
    // column while still counting as a bill and a sale.
    const std::pair<const char *, Columns> cases[] = {
        {"Cash", {100, 0, 0, 0, 0, 0, 0}},
        {"Card", {0, 100, 0, 0, 0, 0, 0}},
        {"UPI", {0, 0, 100, 0, 0, 0, 0}},
        {"Credit", {0, 0, 0, 100, 0, 0, 0}},
        {"Split", {50, 30, 0, 20, 0, 0, 0}},
        {"COD", {0, 0, 0, 0, 100, 0, 0}},
        {"TalabatSettlement", {0, 0, 0, 0, 0, 100, 0}},
        {"Voucher", {0, 0, 0, 0, 0, 0, 100}},
        {"", {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &[method, columns] : cases) {
        const Bill bill = paid(QString::fromLatin1(method), 100);

        StaffTally tally;
        tally.addLive(bill);
        const auto rows = tally.rows();
        ASSERT_EQ(rows.size(), 1u) << method;
        EXPECT_EQ(rows[0].bills, 1) << method;
        EXPECT_EQ(rows[0].sales, 100) << method;
        EXPECT_EQ(rows[0].discounts, 5) << method;
        // Only the first four expected columns apply to staff. A COD bill therefore shows 100 in
        // sales and nothing in the columns, so staff columns need not add up to sales.
        EXPECT_EQ(columnsOf(rows[0]), (Columns{columns[0], columns[1], columns[2], columns[3], 0, 0, 0})) << method;

        // The braces start every slot at zero, and slots are indexed by counter number, hence
        // counters[2].
        counter_takings::Slots counters{};
        counter_takings::addLive(counters, bill, QStringLiteral("ZRB"));
        EXPECT_TRUE(counters[2].met) << method;
        EXPECT_EQ(counters[2].bills, 1) << method;
        EXPECT_EQ(counters[2].sales, 100) << method;
        EXPECT_EQ(columnsOf(counters[2]), columns) << method;
    }
}

// The counter is still marked as met, although its only bill adds 80 to the pending total and
// leaves bills and sales at zero.
TEST(TakingsTest, APendingBillCountsApartFromTheCountersSales) {
    counter_takings::Slots counters{};
    counter_takings::addLive(counters, paid(QStringLiteral("Pending"), 80), QStringLiteral("ZRB"));
    const counter_takings::Takings &counter = counters[2];
    EXPECT_TRUE(counter.met);
    EXPECT_EQ(counter.pendingCount, 1);
    EXPECT_EQ(counter.pendingTotal, 80);
    EXPECT_EQ(counter.bills, 0);
    EXPECT_EQ(counter.sales, 0);
    EXPECT_EQ(counter.cash + counter.card + counter.credit + counter.other, 0);
}

}  // namespace

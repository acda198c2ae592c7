/*
 * Checks the void and cashier reports, first as plain functions over lists of bills and then
 * through their providers over a local bill store. The void report takes the period's own voids
 * and the late ones as two lists: both feed the groups by reason and staff, but only the first
 * feeds the void count, amount and share. The cashier report credits live bills to whoever rang
 * them and cancelled ones to whoever cancelled them. In the provider test a bill is saved before
 * the report is read, and the clock stands on 10 March 2026.
 */
#include "features/reports/void_staff_report.h"
#include "features/reports/reports_providers.h"

#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::reports;
using testing_support::runTask;

namespace {

// Dated on the same day as the provider fixture's clock, so a bill belongs to that day unless a
// test redates it.
std::shared_ptr<Bill> bill(const QString &number, double total, const QString &method = "Cash") {
    auto b = std::make_shared<Bill>();
    b->id = number;
    b->billNumber = number;
    b->total = total;
    b->paymentMethod = method;
    b->dateTime = DateTime::local(2026, 3, 10, 12);
    return b;
}

TEST(VoidReportTest, SharesGroupsAndTheSixtyShown) {
    const struct {
        const char *name;
        double sales;
        int voids;
        double expectedPercent;
    } cases[] = {{"950 sold, 50 voided", 950, 1, 5.0}, {"only voids", 0, 1, 100.0}};
    for (const auto &c : cases) {
        auto b = bill("V", 50);
        // The share is of sold and voided together: 50 / (950 + 50) is 5 %, and with nothing sold
        // 50 / 50 is 100 %.
        const auto d = voidReportOf({b}, {}, c.sales);
        EXPECT_DOUBLE_EQ(d.voidPercent, c.expectedPercent) << c.name;
    }
    BillRepository::Bills many;
    // One bill more than the sixty shown, so the list is cut while the count and the amount still
    // cover all 61. Indexes 0 to 60 hold 31 even ones with a reason and 30 odd ones with blanks,
    // which count as no reason.
    for (int i = 0; i < 61; ++i) {
        auto b = bill(QStringLiteral("V%1").arg(i), 10);
        b->cancelReason = i % 2 ? QStringLiteral("  ") : QStringLiteral("Guest left");
        b->cancelledBy = i == 0 ? std::optional<QString>() : QStringLiteral(" Meera ");
        many.push_back(b);
    }
    auto late = bill("L1", 500);
    late->cancelReason = QStringLiteral("guest left");  // another letter case is another reason
    const auto d = voidReportOf(many, {late}, 1000);
    EXPECT_EQ(d.shownBills.size(), 60u);
    EXPECT_EQ(d.hiddenCount(), 1);
    EXPECT_EQ(d.voidCount, 61);
    EXPECT_DOUBLE_EQ(d.voidAmount, 610);
    EXPECT_EQ(d.lateCount, 1);
    EXPECT_EQ(d.allVoidCount(), 62);
    ASSERT_EQ(d.byReason.size(), 3u);
    // Rows go by amount, not by count: a single late void of 500 comes before 31 voids worth 310.
    EXPECT_EQ(d.byReason[0], (VoidReasonRow{"guest left", 1, 500}));
    EXPECT_EQ(d.byReason[1], (VoidReasonRow{"Guest left", 31, 310}));
    EXPECT_EQ(d.byReason[2], (VoidReasonRow{"No reason given", 30, 300}));
    ASSERT_EQ(d.byStaff.size(), 2u);
    EXPECT_EQ(d.byStaff[0], (VoidStaffRow{"Meera", 60, 600}));
    // The first of the 61 bills and the late one name nobody: 10 + 500 = 510.
    EXPECT_EQ(d.byStaff[1], (VoidStaffRow{"Unknown", 2, 510}));
    // Nothing sold and nothing voided would be 0 / 0, so the share has to be given as 0.
    EXPECT_DOUBLE_EQ(voidReportOf({}, {}, 500).voidPercent, 0);
}

TEST(VoidReportTest, SameDayMeansTheLocalDateItWasRung) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    auto b = bill("B", 10);
    b->dateTime = DateTime::local(2026, 3, 10, 21);
    EXPECT_TRUE(voidedSameDay(*b));
    b->cancelledAt = DateTime::local(2026, 3, 10, 23, 50);
    EXPECT_TRUE(voidedSameDay(*b));
    // Past local midnight, yet both times fall on 10 March in UTC (15:30 and 18:40), so comparing
    // UTC dates would wrongly call this the same day.
    b->cancelledAt = DateTime::local(2026, 3, 11, 0, 10);
    EXPECT_FALSE(voidedSameDay(*b));
}

TEST(CashierReportTest, LiveBillsByWhoRangThemVoidsByWhoCancelled) {
    auto cash = bill("1", 100);
    cash->staffName = QStringLiteral(" Anita ");
    auto split = bill("2", 100, "Split");
    split->staffName = QStringLiteral("Anita");
    // A split bill is shared out by its parts: Anita's cash is 100 + 60 = 160 and her card 40,
    // while her sales count the bill once, as 200.
    split->splitCash = 60;
    split->splitCard = 40;
    split->discountAmount = 5;
    auto upi = bill("3", 80, "UPI");
    upi->staffName = QStringLiteral("Ravi");
    auto partner = bill("4", 300, "TalabatSettlement");
    auto voided = bill("5", 70);
    voided->staffName = QStringLiteral("Anita");
    voided->cancelledBy = QStringLiteral("Manager");
    const auto report = cashierReportOf({cash, split, upi, partner}, {voided});
    ASSERT_EQ(report.rows.size(), 4u);
    EXPECT_EQ(report.rows[0].name, "Unknown");  // the partner's bill, 300
    EXPECT_DOUBLE_EQ(report.rows[0].cash + report.rows[0].card + report.rows[0].upi + report.rows[0].credit, 0);
    EXPECT_EQ(report.rows[1], (CashierRow{{2, 200, 5, 160, 40, 0, 0}, "Anita", 0, 0}));
    EXPECT_EQ(report.rows[2], (CashierRow{{1, 80, 0, 0, 0, 80, 0}, "Ravi", 0, 0}));
    // The manager rang nothing but still gets a row for the void, and Anita, who rang that bill,
    // has none against her. Its 70 also stays out of the total: 100 + 100 + 80 + 300 = 580.
    EXPECT_EQ(report.rows[3], (CashierRow{{0, 0, 0, 0, 0, 0, 0}, "Manager", 1, 70}));
    EXPECT_DOUBLE_EQ(report.totalSales, 580);
}

class StaffReportProviderTest : public ::testing::Test {
protected:
    // Must stay above the clock: members are built in this order, and the clock's local start time
    // is worked out in this zone.
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    ScopedManualClock clock{DateTime::local(2026, 3, 10, 20).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;
};

TEST_F(StaffReportProviderTest, ANewBillReachesTheStaffReportAndLateVoidsTheVoidReport) {
    state::ProviderContainer c({features::dayclose::businessDayStartProvider.overrideWithValue(
        state::AsyncValue<std::optional<DateTime>>::data(std::nullopt))});
    auto first = bill("1", 100);
    runTask(BillRepository().save(first));
    auto keepStaff = c.listen(cashierReportProvider, state::Listener<std::shared_ptr<const CashierReportData>>(
                                                         [](const auto *, const auto &) {}));
    EXPECT_DOUBLE_EQ(c.read(cashierReportProvider)->totalSales, 100);
    runTask(BillRepository().save(bill("2", 50)));
    // Only the bill list is invalidated, not the staff report itself, so the 150 shows that the
    // report follows the list.
    c.invalidate(reportBillsProvider);
    EXPECT_DOUBLE_EQ(c.read(cashierReportProvider)->totalSales, 150) << "a bill written elsewhere reaches it";

    auto late = bill("3", 40);
    // Rung on the 9th and cancelled on the 10th, so it is a late void: counted as such, but adding
    // nothing to the day's void count or share.
    late->dateTime = DateTime::local(2026, 3, 9, 21);
    late->isCancelled = true;
    late->cancelledAt = DateTime::local(2026, 3, 10, 9);
    runTask(BillRepository().save(late));
    const auto voids = c.read(voidReportProvider);
    EXPECT_EQ(voids->voidCount, 0);
    EXPECT_EQ(voids->lateCount, 1);
    EXPECT_DOUBLE_EQ(voids->voidPercent, 0);
}

}  // namespace

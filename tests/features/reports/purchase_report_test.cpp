/*
 * Runs reportPurchasesOf over four purchase bills and compares the results for no shift filter,
 * for a known shift, for a shift passed without its session, and for the no-shift filter. The
 * bills differ in till session, payment type, supplier and time of entry, so each scope picks a
 * different set.
 */
#include "features/reports/purchase_report.h"

#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::reports;

namespace {

PurchaseBill purchase(const QString &number, double total, const QString &type, const QString &session,
                      const DateTime &created, const QString &supplier = {}) {
    PurchaseBill p;
    p.number = number;
    p.grandTotal = total;
    // A flat tenth keeps the expected VAT easy to derive: purchases of 1780 give 178.
    p.vatTotal = total / 10;
    p.paymentType = type;
    p.tillSessionId = session;
    p.createdAt = created;
    p.date = created;
    p.supplierName = supplier;
    return p;
}

QStringList numbers(const std::vector<PurchaseBill> &bills) {
    QStringList out;
    for (const auto &b : bills) out << b.number;
    return out;
}

TEST(PurchaseReportTest, ScopeByTillSessionWithWhatTheShiftEnteredWithoutTheDrawerSetApart) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const DateTime opened = DateTime::local(2026, 3, 10, 9);
    CashSession shift;
    shift.sessionId = "S";
    shift.openedAt = opened;
    const DateTime now = DateTime::local(2026, 3, 10, 18);
    const std::vector<PurchaseBill> bills{
        purchase("P1", 1000, "Credit", "", opened.addSeconds(3600), "Metro"),
        purchase("P2", 500, "Cash", "S", opened.addSeconds(7200), "Metro"),
        purchase("P3", 200, "Cash", "T", opened.addSeconds(9000)),
        purchase("P4", 80, "Cash", "", opened.addSeconds(-3600)),
    };
    // Without a filter all four bills count, newest first: 11:30, 11:00, 10:00, 08:00. Cash makes
    // 500 + 200 + 80 = 780 paid, and the two bills with an empty supplier name share one row of
    // 200 + 80 = 280.
    const auto whole = reportPurchasesOf(bills, std::nullopt, std::nullopt, now);
    EXPECT_EQ(numbers(whole.bills), QStringList({"P3", "P2", "P1", "P4"}));
    EXPECT_DOUBLE_EQ(whole.totalPurchased, 1780);
    EXPECT_DOUBLE_EQ(whole.paidTotal, 780);
    EXPECT_DOUBLE_EQ(whole.creditTotal, 1000);
    EXPECT_DOUBLE_EQ(whole.inputVat, 178);
    ASSERT_EQ(whole.bySupplier.size(), 2u);
    EXPECT_EQ(whole.bySupplier[0], (SupplierPurchaseRow{2, "Metro", 1500}));
    EXPECT_EQ(whole.bySupplier[1], (SupplierPurchaseRow{2, "(no supplier)", 280}));
    EXPECT_TRUE(whole.notFromDrawer.empty());

    // P1 has no till session but was entered at 10:00, after the 09:00 opening, so it is set apart
    // and left out of the 500 total. P4 was entered at 08:00, before the opening, and P3 belongs
    // to session T.
    const auto scoped = reportPurchasesOf(bills, ReportShiftFilter{"S", "Day 1"}, shift, now);
    EXPECT_EQ(numbers(scoped.bills), QStringList({"P2"}));
    EXPECT_EQ(numbers(scoped.notFromDrawer), QStringList({"P1"})) << "entered during S, paid from no drawer";
    EXPECT_DOUBLE_EQ(scoped.totalPurchased, 500);

    // With no session passed there is no opening time to compare P1 with.
    const auto olderShift = reportPurchasesOf(bills, ReportShiftFilter{"S", "Day 1"}, std::nullopt, now);
    EXPECT_EQ(numbers(olderShift.bills), QStringList({"P2"}));
    EXPECT_TRUE(olderShift.notFromDrawer.empty()) << "a shift today's list does not know sets nothing apart";

    const auto noShift = reportPurchasesOf(bills, ReportShiftFilter::noShift(), std::nullopt, now);
    EXPECT_EQ(numbers(noShift.bills), QStringList({"P1", "P4"}));
    EXPECT_TRUE(noShift.notFromDrawer.empty());
}

}  // namespace

/*
 * Builds VAT reports from two sources: sales bills handed in directly, which give the output and
 * B2B figures, and purchase bills fetched through an injected async reader, which give the input.
 * Each test swaps in another reader: one that records the days it is asked for, one that throws,
 * and one that never answers. In the last two the output figure must survive and the input be
 * marked incomplete, so a bad read costs only its own half of the report.
 */
#include "features/reports/vat_report.h"

#include "core/utils/clock.h"
#include "support/engine_world.h"

#include <QCoroSignal>
#include <QTimer>

#include <gtest/gtest.h>

using namespace features::reports;
using testing_support::runTask;

namespace {

std::shared_ptr<Bill> taxed(double cgst, double sgst, std::optional<QString> trn = std::nullopt) {
    auto b = std::make_shared<Bill>();
    b->cgst = cgst;
    b->sgst = sgst;
    b->buyerTrn = std::move(trn);
    return b;
}

PurchaseBill purchase(double vat) {
    PurchaseBill p;
    p.vatTotal = vat;
    return p;
}

TEST(VatReportTest, OutputB2bAndInputOverThePeriodsDays) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    DateTime askedFrom, askedTo;
    PurchaseBillsDated reader = [&](DateTime from, DateTime to) -> QCoro::Task<std::vector<PurchaseBill>> {
        askedFrom = from;
        askedTo = to;
        co_return std::vector<PurchaseBill>{purchase(30), purchase(100)};
    };
    // Output is 100 + 10 + 10 = 120. Only the second buyer number has text left once its blanks
    // are trimmed, so B2B is that bill's 10 alone.
    const BillRepository::Bills bills{taxed(50, 50), taxed(10, 0, QStringLiteral(" TRN1 ")), taxed(5, 5, QStringLiteral("  "))};
    // The times of day, 14:00 and 9:00, must not narrow the period: the reader is asked for whole
    // days.
    const auto d = runTask(vatReportOf(bills, DateTime::local(2026, 3, 1, 14), DateTime::local(2026, 3, 31, 9), reader));
    EXPECT_DOUBLE_EQ(d.outputVat, 120);
    EXPECT_DOUBLE_EQ(d.b2bVat, 10) << "a buyer number of blanks is no B2B bill";
    EXPECT_DOUBLE_EQ(d.inputVat, 130);
    EXPECT_EQ(d.purchaseCount, 2);
    EXPECT_DOUBLE_EQ(d.netPayable(), -10);
    EXPECT_FALSE(d.inputIncomplete);
    EXPECT_EQ(askedFrom.toIso8601String(), "2026-03-01T00:00:00.000");
    EXPECT_EQ(askedTo.toIso8601String(), "2026-04-01T00:00:00.000") << "the midnight after the last day, excluded";
}

TEST(VatReportTest, AFailedReadKeepsTheOutputAndMarksTheInputIncomplete) {
    PurchaseBillsDated failing = [](DateTime, DateTime) -> QCoro::Task<std::vector<PurchaseBill>> {
        throw std::runtime_error("permission denied");
        // Never reached, but it makes the lambda a coroutine, so the exception is kept in the task
        // and surfaces where that is awaited, not at the call itself.
        co_return {};
    };
    const BillRepository::Bills bills{taxed(60, 40)};
    const auto d = runTask(vatReportOf(bills, DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 1), failing));
    EXPECT_DOUBLE_EQ(d.outputVat, 100);
    EXPECT_DOUBLE_EQ(d.inputVat, 0);
    EXPECT_EQ(d.purchaseCount, 0);
    EXPECT_TRUE(d.inputIncomplete);
}

TEST(VatReportTest, TheInputReadIsBoundedAtEightSeconds) {
    ScopedManualClock clock(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch());
    QTimer never;  // a read that never answers
    PurchaseBillsDated silent = [&never](DateTime, DateTime) -> QCoro::Task<std::vector<PurchaseBill>> {
        // The timer is never started, so this wait can only be ended from outside, by the report's
        // own limit.
        co_await qCoro(&never, &QTimer::timeout);
        co_return {};
    };
    std::optional<VatReportData> result;
    const BillRepository::Bills bills{taxed(10, 10)};
    auto run = [&]() -> QCoro::Task<> {
        auto computing = vatReportOf(bills, DateTime::now(), DateTime::now(), silent);
        result = co_await std::move(computing);
    };
    auto running = run();
    clock->advance(kVatInputWaitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result) << "still waiting just before 8 s";
    clock->advance(1);
    // The timeout may need several turns of the event loop to get through the nested coroutines,
    // hence a few tries that stop at the first result.
    for (int i = 0; i < 5 && !result; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->outputVat, 20);
    EXPECT_TRUE(result->inputIncomplete);
}

}  // namespace

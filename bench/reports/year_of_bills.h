#pragma once

// A year of bills in the local store for the reports' benchmarks: 200,000 bills (or
// ZERBANO_BENCH_BILLS) from 1 March 2025, about 548 a day, of every payment method (online
// partners among them), a void in 97, in shifts of 2,000 bills (the last one "s0").

#include "../bill_count.h"
#include "core/billing/day_totals_book.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "core/router/navigator.h"
#include "core/theme/app_theme.h"
#include "core/state/provider_container.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "models/bill.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace reports_bench {

inline const int kBills = bench::billCount(200'000);
constexpr int kPerShift = 2'000;
constexpr int kDays = 365;
inline const QStringList kMethods = {"Cash", "Card", "UPI", "Split", "TalabatSettlement", "Pending", "Voucher", "Credit"};
inline const DateTime kFirstDay = DateTime::local(2025, 3, 1);

inline Bill storedBill(int n) {
    Bill b;
    const int day = int(int64_t(n) * kDays / kBills);
    b.id = QStringLiteral("B%1").arg(n);
    b.billNumber = QStringLiteral("ZRBC%1%2").arg(1 + n % 3).arg(n, 6, 10, QLatin1Char('0'));
    b.dateTime = kFirstDay.addDays(day).addSeconds(8 * 3600 + int64_t(n % 548) * 100);
    b.orderType = n % 3 == 0 ? "Parcel" : (n % 7 == 0 ? "Delivery" : "Dining");
    b.tableNumber = n % 12;
    b.paymentMethod = kMethods[n % kMethods.size()];
    b.subtotal = 100 + n % 50;
    b.cgst = 2.5;
    b.sgst = 2.5;
    b.total = b.subtotal + 5;
    b.splitCash = b.total / 2;
    b.splitCard = b.total / 2;
    b.sessionId = QStringLiteral("s%1").arg((kBills - 1 - n) / kPerShift);
    b.staffName = n % 2 ? "Anita" : "Ravi";
    b.isCancelled = n % 97 == 0;
    for (int line = 0; line < 3; ++line) {
        BillItem item;
        item.menuItemId = QStringLiteral("item-%1").arg((n + line) % 40);
        item.name = QStringLiteral("Dish %1").arg((n + line) % 40);
        item.price = 30 + line;
        item.quantity = 1 + line;
        b.items.push_back(item);
    }
    return b;
}

class StoredBills {
public:
    StoredBills() {
        QDir().mkpath(dir_.filePath("Local"));
        testing_support::runTask(DatabaseService::initialize(places()));
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> bills;
        bills.reserve(kBills);
        for (int n = 0; n < kBills; ++n) {
            auto b = std::make_shared<Bill>(storedBill(n));
            bills.emplace_back(b->id, b);
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
    }

    // The store closed and opened again, as at a till's start: the bills read back from disk,
    // their index not yet built. What a process keeps of the old box (its index, its days) goes
    // first, as at a process's exit, and its files land.
    void reopen() {
        BillIndex::close();
        DayTotalsBook::close();
        DatabaseService::shutdown();
        testing_support::runTask(DatabaseService::initialize(places()));
    }

private:
    BoxStorage::Places places() const { return {dir_.filePath("Local"), dir_.filePath("Documents")}; }

    QTemporaryDir dir_;
};

inline StoredBills &stored() {
    static StoredBills bills;
    return bills;
}

// Five runs of a benchmark, each on a container of its own, reported as their mean, median,
// spread, least and most.
inline void fiveRuns(benchmark::internal::Benchmark *b) {
    b->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
}

// The first run of a benchmark after the store was opened again ("<name>/cold"), once.
inline void coldRun(benchmark::internal::Benchmark *b) {
    b->Iterations(1);
}

// Runs `work` on the event loop and gives the longest time between two turns of the loop: the
// longest frame the interface could not paint.
template <typename Work>
double longestStretchMs(Work work) {
    QElapsedTimer since;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
        since.restart();
    });
    bool done = false;
    QEventLoop loop;
    since.start();
    ticker.start();
    auto body = [&]() -> QCoro::Task<> {
        co_await work();
        done = true;
        loop.quit();
    };
    auto task = body();
    if (!done) loop.exec();
    ticker.stop();
    return std::max(longest, double(since.nsecsElapsed()) / 1e6);
}

// The evening of the last stored day.
inline DateTime lastEvening() {
    return kFirstDay.addDays(kDays - 1).addSeconds(22 * 3600);
}

inline std::vector<state::Override> quiet() {
    features::local_data::BillSyncServices sync;
    sync.syncFromCloud = [](bool) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); };
    sync.lastBillSyncAt = [] { return std::optional<DateTime>(DateTime::now()); };
    sync.onSynced = [] {};
    return {features::local_data::billSyncServicesProvider.overrideWithValue(sync),
            features::dayclose::businessDayStartProvider.overrideWithValue(
                state::AsyncValue<std::optional<DateTime>>::data(lastEvening().addSeconds(-14 * 3600))),
            features::dayclose::todaysShiftsProvider.overrideWithValue(state::AsyncValue<std::vector<CashSession>>::data({}))};
}

// The benchmarks' main: an offscreen application in the theme, the store closed at the end.
inline int runBenchmarks(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    // The work itself is measured: no card fades in over the frames that follow.
    Navigator::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stored();
    DatabaseService::shutdown();
    return 0;
}

}  // namespace reports_bench

// The dashboard over 200,000 stored bills (2,000 a day for 100 days) on the till that rang them
// (named, its menu stored, its printer connected): the day's figures with the first drawn frame
// (and the same before the printer was set up, with the "Get started" card), a "Load more"
// redraw, and the counter report of 30 days.
#include "features/dashboard/dashboard_figures.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_services.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/reports/counter_report.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "models/restaurant_settings.h"
#include "support/test_support.h"
#include "../set_up_till.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace features::dashboard;

namespace {

// These two set the size of the store and the expected counts: BM_DayFigures fails unless the day
// holds kPerDay bills, and BM_LoadMoreRedraw starts over before passing it.
constexpr int kDays = 100;
constexpr int kPerDay = 2'000;
const QStringList kMethods = {"Cash", "Card", "UPI", "Split", "TalabatSettlement", "Pending", "Voucher", "Credit"};
const DateTime kFirstDay = DateTime::local(2026, 1, 1);

// Bill i of a day, the same on every run. Ids come from n, which is unique over all days: day 1, i
// 5 gives n 2005 and id B2005. Bills are 40 seconds apart, so the last (i 1999) falls at 22:12:40,
// still inside its day.
Bill storedBill(int day, int i) {
    Bill b;
    const int n = day * kPerDay + i;
    b.id = QStringLiteral("B%1").arg(n);
    // The digit after ZRBC runs from 1 to 3, matching the three billing counters of the counter
    // report: n 4 gives ZRBC2000004.
    b.billNumber = QStringLiteral("ZRBC%1%2").arg(1 + n % 3).arg(n, 6, 10, QLatin1Char('0'));
    b.dateTime = kFirstDay.addDays(day).addSeconds(int64_t(i) * 40);
    // Multiples of 3 are tested first, so bill 21 is a Parcel although 7 divides it too; bill 7 is
    // a Delivery and bill 8 Dining.
    b.orderType = i % 3 == 0 ? "Parcel" : (i % 7 == 0 ? "Delivery" : "Dining");
    b.tableNumber = i % 12;
    b.paymentMethod = kMethods[i % kMethods.size()];
    b.subtotal = 100 + i % 50;
    b.cgst = 2.5;
    b.sgst = 2.5;
    b.total = b.subtotal + 5;
    b.splitCash = b.total / 2;
    b.splitCard = b.total / 2;
    // Cancels i 0, 97, 194 and so on up to 1940: 21 bills of each day.
    b.isCancelled = i % 97 == 0;
    for (int line = 0; line < 3; ++line) {
        BillItem item;
        // Three neighbouring dishes out of 40, wrapping round: bill 39 holds items 39, 0 and 1.
        item.menuItemId = QStringLiteral("item-%1").arg((i + line) % 40);
        item.name = QStringLiteral("Dish %1").arg((i + line) % 40);
        item.price = 30 + line;
        item.quantity = 1 + line;
        b.items.push_back(item);
    }
    return b;
}

// Opens the database in a temporary folder and fills it once for the whole process. The folder
// goes with this object, so the database must be shut down before it is destroyed.
class StoredBills {
public:
    StoredBills() {
        QDir().mkpath(dir_.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> bills;
        bills.reserve(kDays * kPerDay);
        for (int day = 0; day < kDays; ++day)
            for (int i = 0; i < kPerDay; ++i) {
                auto b = std::make_shared<Bill>(storedBill(day, i));
                bills.emplace_back(b->id, b);
            }
        // Handed over in one putAll, each bill under its own id, rather than in 200,000 separate
        // puts.
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
        bench::storeTillSetUp();
    }

private:
    QTemporaryDir dir_;
};

// The first caller pays for the filling, so each benchmark calls this before its timed loop.
StoredBills &stored() {
    static StoredBills bills;
    return bills;
}

// The last stored day, late in the evening: 2,000 bills behind it.
DateTime lastDayEvening() {
    // 23:00 is after the day's last bill at 22:12:40, so no stored bill lies in the future of the
    // pinned clock.
    return kFirstDay.addDays(kDays - 1).addSeconds(23 * 3600);
}

// Overrides that keep the screen off the network: the cloud sync fails at once as offline, the
// version report and update check do nothing, and no shift is open. The last bill sync is given as
// the current moment, which follows the manual clock of the benchmark, so the bills count as just
// synced.
std::vector<state::Override> quiet() {
    DashboardServices services;
    services.syncFromCloud = []() -> QCoro::Task<utils::Result<>> {
        co_return utils::Failure{QStringLiteral("Could not sync from the cloud."), QStringLiteral("offline")};
    };
    services.reportWinTillVersion = []() -> QCoro::Task<> { co_return; };
    services.checkForUpdate = [](QWidget *) -> QCoro::Task<> { co_return; };
    services.isShiftOpen = [](QString) -> QCoro::Task<bool> { co_return false; };
    features::local_data::BillSyncServices sync;
    sync.syncFromCloud = [](bool) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); };
    sync.lastBillSyncAt = [] { return std::optional<DateTime>(DateTime::now()); };
    sync.onSynced = [] {};
    return {dashboardServicesProvider.overrideWithValue(services),
            features::local_data::billSyncServicesProvider.overrideWithValue(sync), bench::reachablePrinter()};
}

// Paints the widget into an image without showing it, so no window is needed. A new image is
// allocated for each frame, and that is part of the time measured.
void drawFrame(QWidget &screen) {
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
}

void BM_DayFigures(benchmark::State &state) {
    stored();
    // Pins the clock to the last stored day, so DateTime::now() below picks that day whatever the
    // real date is.
    ScopedManualClock clock(lastDayEvening().microsecondsSinceEpoch());
    const DayRange range = dayRange(DateTime::now(), std::nullopt, DateTime::now());
    for (auto _ : state) {
        const DashboardData data = dashboardDataOf(range);
        benchmark::DoNotOptimize(data.totalSales);
        // allBills has to include the 21 cancelled bills as well, or the count would fall short of
        // 2,000.
        if (data.allBills.size() != size_t(kPerDay)) state.SkipWithError("the day does not hold 2,000 bills");
    }
}
BENCHMARK(BM_DayFigures)->Unit(benchmark::kMillisecond);

// With printer true the till is fully set up and the checklist must be hidden; with false the
// checklist must show. Only building the screen, sizing it and drawing it once are timed.
void figuresAndFirstFrame(benchmark::State &state, bool printer) {
    stored();
    ScopedManualClock clock(lastDayEvening().microsecondsSinceEpoch());
    {
        // The process's first screen finds nothing ready (the bill index, fonts, the theme): a cold
        // start, not the warm frame measured here.
        state::ProviderContainer container(quiet());
        DashboardScreen screen(container);
        screen.resize(1366, 768);
        drawFrame(screen);
    }
    // No event loop runs here, so objects left to deleteLater have to be flushed by hand;
    // otherwise they would pile up or be freed inside a timed part.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto _ : state) {
        state.PauseTiming();
        // A new container each time, so no provider state computed for the previous screen is
        // reused.
        auto container = std::make_unique<state::ProviderContainer>(quiet());
        if (printer) bench::connectPrinter(*container);
        else bench::forgetPrinter();
        state.ResumeTiming();
        auto screen = std::make_unique<DashboardScreen>(*container);
        screen->resize(1366, 768);
        drawFrame(*screen);
        state.PauseTiming();
        // Leaving the screen is not part of its first frame.
        if (screen->listedBills() != 10) state.SkipWithError("the screen lists no bills");
        // The two are equal exactly when the state is wrong: checklist shown with a printer, or
        // hidden without one.
        if (bench::checklistShown(*screen) == printer) state.SkipWithError("the checklist is not as the till's set-up says");
        // The screen goes before the container it was built on, as it was given a reference to it.
        screen.reset();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
void BM_FiguresAndFirstFrame(benchmark::State &state) {
    figuresAndFirstFrame(state, true);
}
BENCHMARK(BM_FiguresAndFirstFrame)->Unit(benchmark::kMillisecond);
void BM_FiguresAndFirstFrameChecklist(benchmark::State &state) {
    figuresAndFirstFrame(state, false);
}
BENCHMARK(BM_FiguresAndFirstFrameChecklist)->Unit(benchmark::kMillisecond);

// Arg 0: the first "Load more" (10 to 50 rows); arg 1: every further one up to the day's 2,000.
void BM_LoadMoreRedraw(benchmark::State &state) {
    stored();
    ScopedManualClock clock(lastDayEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    bench::connectPrinter(container);
    DashboardScreen screen(container);
    screen.resize(1366, 768);
    drawFrame(screen);
    const bool first = state.range(0) == 0;
    for (auto _ : state) {
        // Arg 0 goes back to 10 rows each time. Arg 1 keeps growing and goes back only when
        // another step would pass the day's bills: with steps of 40, at 1,970 rows, since 2,010 is
        // more than 2,000. The reset and its redraw are untimed.
        if (first || screen.listedBills() + kLoadMoreStep > kPerDay) {
            state.PauseTiming();
            container.notifier(recentBillsShownProvider).setState(10);
            QCoreApplication::processEvents();
            drawFrame(screen);
            state.ResumeTiming();
        }
        auto &shown = container.notifier(recentBillsShownProvider);
        shown.setState(shown.state() + kLoadMoreStep);
        QCoreApplication::processEvents();  // the screen's rebuild runs on the next turn
        drawFrame(screen);
    }
}
BENCHMARK(BM_LoadMoreRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CounterReport30Days(benchmark::State &state) {
    stored();
    const BillRepository repository;
    // Days 70 to 99 of the store, 30 days counting both ends.
    const DateTime from = kFirstDay.addDays(kDays - 30);
    const DateTime to = kFirstDay.addDays(kDays - 1);
    // Both lists are read before the loop, so only the computing of the report is timed, not the
    // fetching of its bills.
    const BillRepository::Bills live = repository.getByDateRange(from, to);
    const BillRepository::Bills voided = repository.getCancelled(from, to);
    RestaurantSettings settings;
    settings.billingCounters = 3;
    const bool tills = state.range(0) == 0;
    for (auto _ : state) {
        if (tills) {
            const auto report = features::reports::billingCounterReportOf(live, voided, settings);
            benchmark::DoNotOptimize(report.totalSales);
        } else {
            // The station report works on sales per menu item, so the tally it needs is made anew
            // and timed with it.
            const auto tally = features::reports::salesTallyOf(live, {from, to});
            const auto stations = features::reports::counterReportOf(tally.byMenuItem, {}, {});
            benchmark::DoNotOptimize(stations.totalRevenue);
        }
    }
    state.counters["bills"] = double(live.size() + voided.size());
}
// Arg 0: the billing-counter report; arg 1: the kitchen-station report.
BENCHMARK(BM_CounterReport30Days)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The last argument 0 keeps a platform already set in the environment. It has to come before
    // QApplication, which loads the platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter may have run no benchmark that opened the database, so this makes sure it is open
    // before it is shut down. The shutdown comes before the static StoredBills removes its folder
    // at exit.
    stored();
    DatabaseService::shutdown();
    return 0;
}

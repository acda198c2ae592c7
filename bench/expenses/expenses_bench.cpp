// The expense screens over a year of the device's records (50,000 expenses, 200,000 bills and
// 100,000 stock movements): the day book's first frame and a day step, the expenses screen's day
// switch, and the PDF of 4,000 expenses.
#include "features/expenses/day_book_model.h"
#include "features/expenses/day_book_screen.h"
#include "features/expenses/expenses_pdf.h"
#include "features/expenses/expenses_providers.h"
#include "features/expenses/expenses_screen.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/expenses_repository.h"
#include "core/database/repositories/inventory_repository.h"
#include "core/region/region_config.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/clock.h"
#include "core/widgets/app_card.h"
#include "core/widgets/price_text.h"
#include "support/test_support.h"

#include "laps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace features::expenses;

namespace {

// Times day-based views and a PDF export against one stored data set that the benchmarks share.
// The first benchmark to call year() fills a database in a temporary directory, and later ones
// only read it. The screen benchmarks hold a manual clock still, move the chosen date through a
// provider container and paint into an image instead of a window. Each benchmark puts a Laps
// object around the work it measures; that object hands its own times to the library, so every
// registration needs UseManualTime. main creates the QApplication before any of this and closes
// the database after the last run.
const DateTime kFirstDay = DateTime::local(2026, 1, 1);
const QStringList kCategories = {"Ingredients", "Salary",      "Rent",  "Electricity",
                                 "Gas",         "Maintenance", "Other", "Water"};

// Records are spaced evenly, not at random, so each run reads the same data. With a bill every 157
// seconds, an expense every 630 and a movement every 315, a full day holds about 550 bills, 137
// expenses and 274 movements.
class YearOfRecords {
public:
    YearOfRecords() {
        QDir().mkpath(dir_.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> bills;
        for (int n = 0; n < 200'000; ++n) {
            auto b = std::make_shared<Bill>();
            b->id = QStringLiteral("B%1").arg(n);
            b->billNumber = b->id;
            // The last bill, n = 199,999, falls 31,399,843 seconds in: shortly after ten in the
            // morning of kLastDay.
            b->dateTime = kFirstDay.addSeconds(int64_t(n) * 157);
            b->paymentMethod = QStringLiteral("Cash");
            b->total = 100 + n % 50;
            bills.emplace_back(b->id, b);
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
        std::vector<std::pair<box::Key, std::shared_ptr<Expense>>> expenses;
        for (int n = 0; n < 50'000; ++n) {
            auto e = std::make_shared<Expense>();
            e->id = QStringLiteral("E%1").arg(n);
            e->title = QStringLiteral("Expense %1").arg(n);
            // Amounts run from 10 to 909 and start over after 900 expenses.
            e->amount = 10 + n % 900;
            e->category = kCategories[n % kCategories.size()];
            e->paymentMethod = QStringLiteral("Cash");
            e->dateTime = kFirstDay.addSeconds(int64_t(n) * 630);
            expenses.emplace_back(e->id, e);
        }
        testing_support::runTask(DatabaseService::expensesBox().putAll(std::move(expenses)));
        std::vector<std::pair<box::Key, std::shared_ptr<StockMovement>>> movements;
        for (int n = 0; n < 100'000; ++n) {
            auto m = std::make_shared<StockMovement>();
            m->id = QStringLiteral("M%1").arg(n);
            m->itemId = QStringLiteral("item-%1").arg(n % 200);
            m->qty = 2;
            m->costRate = 35;
            // One movement in four is "in". Since 200 is a multiple of 4, an item keeps one type
            // throughout: item-4 gets only "in", item-5 only "out".
            m->type = n % 4 ? QStringLiteral("out") : QStringLiteral("in");
            m->source = n % 9 ? QStringLiteral("request") : QStringLiteral("adjust");
            m->dateTime = kFirstDay.addSeconds(int64_t(n) * 315);
            movements.emplace_back(m->id, m);
        }
        testing_support::runTask(DatabaseService::inventoryMovementsBox().putAll(std::move(movements)));
    }

private:
    QTemporaryDir dir_;
};

// The local static is built on the first call, so after main has made the QApplication, and once
// per process. It is destroyed after main returns, so the directory outlives
// DatabaseService::shutdown().
YearOfRecords &year() {
    static YearOfRecords records;
    return records;
}

// 30 December 2026. Bills stop on this day, while expenses and movements run into the next, so
// this day and the ones stepped back to hold all three kinds.
const DateTime kLastDay = kFirstDay.addDays(363);

// render() paints at once and works on a widget that was never shown, so no paint event is needed.
// Handing the pixels to DoNotOptimize keeps the drawing from counting as unused work.
void drawFrame(QWidget &screen) {
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
}

// The Day Book tile is tapped on a dashboard already drawn: the process has loaded its text faces,
// the icon font and the card and price styles once.
void drawAnotherScreen() {
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    auto *card = new AppCard;
    // The cast is unchecked: it holds only while AppCard lays itself out with a QVBoxLayout.
    static_cast<QVBoxLayout *>(card->layout())->addWidget(Icon::label(Icon::wallet, AppColors::neonGreen(), 20));
    static_cast<QVBoxLayout *>(card->layout())->addWidget(new PriceText(12480, AppTypography::priceLarge()));
    column->addWidget(card);
    column->addWidget(new QLabel(QStringLiteral("Today")));
    screen.resize(1366, 768);
    drawFrame(screen);
}

// Cold: the first day book of a process whose dashboard is drawn, after what the application does
// once its first screen shows (prewarm_ms: filing the bills and movements by time); warm: opened
// again.
void BM_DayBookFirstFrame(benchmark::State &state) {
    year();
    // 20 * 3600 seconds past the start of kLastDay is 20:00, which keeps the current time inside
    // the filled year whatever the real date is.
    ScopedManualClock clock(kLastDay.addSeconds(20 * 3600).microsecondsSinceEpoch());
    drawAnotherScreen();
    QElapsedTimer prewarm;
    // Has its own timer, outside the laps, so this one-off cost shows up as prewarm_ms and enters
    // neither the mean nor cold_ms.
    prewarm.start();
    prewarmDayBook();
    state.counters["prewarm_ms"] = double(prewarm.nsecsElapsed()) / 1e6;
    bench::Laps laps(state);
    for (auto _ : state) {
        // A new container for each pass keeps provider state from the previous screen out of this
        // one. Setting it up stays outside the lap.
        auto container = std::make_unique<state::ProviderContainer>();
        container->notifier(expenseDateProvider).setState(kLastDay.addDays(-3));
        container->read(expensesProvider);  // the list the app holds already
        laps.start();
        {
            // The inner scope destroys the screen before laps.stop(), so a lap covers building,
            // drawing and tearing down. It also ends the screen before its container is reset.
            DayBookScreen screen(*container);
            screen.resize(1366, 768);
            drawFrame(screen);
        }
        laps.stop();
        container.reset();
        // No event loop runs here, so objects given to deleteLater() are deleted explicitly,
        // between laps, instead of piling up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
// With a fixed count the library does not rerun the function to find one, so the cold lap and
// prewarm_ms come from the first real pass.
BENCHMARK(BM_DayBookFirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// Cold: the first step after the screen's first frame; warm: the steps after it.
template <typename Screen>
void stepDays(benchmark::State &state) {
    year();
    ScopedManualClock clock(kLastDay.addSeconds(20 * 3600).microsecondsSinceEpoch());
    // Declared before the screen, so it is destroyed after the screen that uses it.
    state::ProviderContainer container;
    Screen screen(container);
    screen.resize(1366, 768);
    QCoreApplication::processEvents();
    drawFrame(screen);
    bench::Laps laps(state);
    int back = 0;
    for (auto _ : state) {
        // Steps back from kLastDay: the first lap shows 29 December, the second 28 December. The
        // remainder keeps the date within the filled year however many iterations are set.
        back = (back + 1) % 300;
        laps.start();
        container.notifier(expenseDateProvider).setState(kLastDay.addDays(-back));
        QCoreApplication::processEvents();  // the screen's refresh runs on the next turn
        drawFrame(screen);
        laps.stop();
    }
}

void BM_DayBookDayStep(benchmark::State &state) {
    stepDays<DayBookScreen>(state);
}
BENCHMARK(BM_DayBookDayStep)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// The day step's figures alone (sales, expenses, consumption and the breakdown), without drawing.
void BM_DayBookFiguresOfADay(benchmark::State &state) {
    year();
    // Loaded once, outside the laps, so reading the whole expense list is not part of a day's
    // figure.
    const auto expenses = ExpensesRepository().getAll();
    const BillRepository bills;
    const InventoryRepository stock;
    bench::Laps laps(state);
    int back = 0;
    for (auto _ : state) {
        back = (back + 1) % 300;
        laps.start();
        benchmark::DoNotOptimize(readDayBook(kLastDay.addDays(-back), bills, expenses, stock).net());
        laps.stop();
    }
}
// 300 iterations visit each offset once: 1 to 299, then 0, which is kLastDay itself.
BENCHMARK(BM_DayBookFiguresOfADay)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_ExpensesScreenDaySwitch(benchmark::State &state) {
    stepDays<ExpensesScreen>(state);
}
BENCHMARK(BM_ExpensesScreenDaySwitch)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_ExpensesPdf4000(benchmark::State &state) {
    year();
    const auto all = ExpensesRepository().getAll();
    // Needs at least 4,000 stored expenses, or the end iterator would run past the list; year()
    // stores 50,000.
    const ExpensesRepository::Expenses some(all.begin(), all.begin() + 4'000);
    RestaurantSettings settings;
    settings.restaurantName = QStringLiteral("Spice Route");
    bench::Laps laps(state);
    for (auto _ : state) {
        laps.start();
        const QByteArray pdf = renderExpensesPdf(some, "now", "March 2026", settings, RegionConfig::india());
        benchmark::DoNotOptimize(pdf.size());
        laps.stop();
        state.counters["bytes"] = double(pdf.size());
    }
}
BENCHMARK(BM_ExpensesPdf4000)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The final 0 keeps a platform already set by the caller. It must come before the
    // QApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter ran no benchmark, this call opens the database, so shutdown() always follows an
    // initialize().
    year();
    DatabaseService::shutdown();
    return 0;
}

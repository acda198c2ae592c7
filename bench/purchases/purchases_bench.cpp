// Purchases with a year of bills (20,000) in the cloud: the bills tab's first list delivered and
// drawn, a search keystroke and a chip tap re-filtered and redrawn, the rates map, and one
// month's figures (about 1,700 bills) in-process and over zerbano-cloud on loopback.
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/server/server_fixture.h"
#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "support/test_device.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "features/purchases/object_names.h"
#include "features/purchases/purchase_list_tab.h"
#include "features/purchases/purchases_providers.h"
#include "support/test_support.h"

#include "laps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace features::purchases;

namespace {

// firstCardShown() looks for number PI-20000, the last bill of the year, so the two must change
// together.
constexpr int kBills = 20'000;
const DateTime kYearStart = DateTime::local(2025, 4, 1);
const char *const kCategories[] = {"Vegetables", "Grocery", "Meat", "Dairy", "Spices", "Beverages", "Bakery"};

// Builds bill i from its index alone, so each store filled from it holds the same data. A higher i
// is a later bill, and number is i + 1: bill 0 is PI-0001.
PurchaseBill yearBill(int i) {
    PurchaseBill b;
    b.id = QStringLiteral("bill-%1").arg(i, 5, 10, QLatin1Char('0'));
    b.number = QStringLiteral("PI-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
    // Bills stand 1576.8 seconds apart, about 55 a day. The product is taken in 64 bits because
    // 19,999 times the seconds of a year is far beyond 32.
    b.date = kYearStart.addSeconds(int64_t(i) * (365LL * 24 * 3600) / kBills);
    b.createdAt = b.date;
    b.supplierName = QStringLiteral("Supplier %1").arg(i % 30);
    b.supplierPartyId = QStringLiteral("party-%1").arg(i % 30);
    b.paymentType = i % 3 == 0 ? QStringLiteral("Credit") : QStringLiteral("Cash");
    for (int l = 0; l < 4; ++l) {
        PurchaseItem line;
        // Steps of 7 keep the four items of a bill different: bill 0 has items 0, 7, 14 and 21.
        line.inventoryItemId = QStringLiteral("item-%1").arg((i + l * 7) % 150);
        line.name = QStringLiteral("Stock item %1").arg((i + l * 7) % 150);
        // Four neighbouring entries of the seven, wrapping at the end: bill 6 has Bakery,
        // Vegetables, Grocery and Meat. A category is thus found in about four bills of seven.
        line.category = QString::fromLatin1(kCategories[(i + l) % 7]);
        line.qty = 1 + l;
        line.unitCost = 40 + i % 60;
        line.taxRate = 0.05;
        // Quantities run 1 to 4, so the subtotal is ten times the unit cost: bill 0 at 40 has 400,
        // VAT of 20 and a grand total of 420.
        line.vatAmount = line.qty * line.unitCost * 0.05;
        line.total = line.qty * line.unitCost + line.vatAmount;
        b.items.push_back(line);
        b.subtotal += line.qty * line.unitCost;
        b.vatTotal += line.vatAmount;
    }
    b.grandTotal = b.subtotal + b.vatTotal;
    return b;
}

// Writes the year straight into the engine in 40 commits of 500 bills, so no single request
// carries the whole year. std::min keeps the last commit within range if kBills is no multiple of
// 500.
void storeYear(cloud::engine::Engine &engine) {
    for (int from = 0; from < kBills; from += 500) {
        cloud::CommitRequest request;
        for (int i = from; i < std::min(kBills, from + 500); ++i) {
            const PurchaseBill b = yearBill(i);
            request.writes.push_back({cloud::Write::Kind::Set,
                                      QStringLiteral("restaurants/u1/purchase_bills/") + b.id,
                                      b.toMap(),
                                      false,
                                      {}});
        }
        engine.commit(cloud::Caller{{}, {}, true}, request);
    }
}

void signInAsU1() {
    FirebaseService::resetForTests();
    // The uid has to be the u1 of the path that storeYear() fills, restaurants/u1.
    static testing_support::TestDevice device{QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}}};
}

// The year of bills on an in-process engine, one device reading it, with the device's boxes open.
struct InProcessCloud {
    InProcessCloud()
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())) {
        QDir().mkpath(dir.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), dir.filePath("Documents")}));
        storeYear(*engine);
        signInAsU1();
        link = std::make_shared<cloud::InProcessTransport>(engine, cloud::Caller{QStringLiteral("u1"), {}, false});
        // The client is connected over the in-process link and made the shared instance before the
        // gateway is handed to FirebaseService.
        db = cloud::Firestore::connect(link);
        cloud::Firestore::setInstance(db);
        // Hands over the address of a member, so this object must live as long as the service uses
        // the store; cloudWithAYear() keeps it in a static.
        FirebaseService::setStore(&gateway);
    }
    QTemporaryDir dir;
    std::shared_ptr<cloud::engine::Engine> engine;
    std::shared_ptr<cloud::InProcessTransport> link;
    // Only a placeholder until the constructor body has a link to connect with.
    cloud::Firestore db = cloud::Firestore::notStarted("bench");
    firebase::ClientCloudStore gateway;
};

// The year is stored on the first call and shared by the later benchmarks. The instance is set on
// each call because BM_MonthOverLoopback puts another client in its place.
InProcessCloud &cloudWithAYear() {
    static InProcessCloud world;
    cloud::Firestore::setInstance(world.db);
    return world;
}

// A tab in a till-sized window; done once its first card shows and the window is drawn.
struct ShownTab {
    ShownTab() : container(std::make_unique<state::ProviderContainer>()) {
        window.resize(1366, 768);
        tab = new PurchaseListTab(*container, &window);
        // No layout manages the tab, so it takes the window's size by hand.
        tab->resize(window.size());
        window.show();
    }
    // Deletes the tab while the window and the container it was given still stand. A deleted child
    // leaves its parent's list, so the window does not delete it again.
    ~ShownTab() { delete tab; }
    // Every card of the 200 made (the ones below the first screen follow a batch per loop turn).
    bool allCardsMade() const {
        int made = 0;
        // Walks all widgets below the window and counts those named as bill cards; the test is for
        // the exact limit, so it holds only once the full list is there.
        for (QWidget *w : window.findChildren<QWidget *>())
            made += w->objectName().startsWith(QStringLiteral("purchases.bill.")) ? 1 : 0;
        return made == PurchaseRepository::kListLimit;
    }
    bool firstCardShown() const {
        // The newest bill is the one looked for. While its card has not been made, the search
        // gives null and the answer is false.
        QWidget *card = window.findChild<QWidget *>(names::bill(QStringLiteral("PI-20000")));
        return card && card->isVisibleTo(&window);
    }
    std::unique_ptr<state::ProviderContainer> container;
    QWidget window;
    PurchaseListTab *tab;
};

// The Purchases tile is tapped on a dashboard already drawn: the process has loaded its text
// faces, the icon font and the field and chip styles once. (In a process that has drawn nothing
// before, the first list takes some 15 ms more for those.)
void drawAnotherScreen() {
    // Adding a widget to the layout makes it a child of screen, so all of them are freed when the
    // function returns.
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    auto *field = new AppTextField(QString(), QStringLiteral("Search"));
    field->setPrefixIcon(Icon::icon(Icon::search, AppColors::textSecondary(), 20));
    column->addWidget(field);
    auto *chips = new ChipRow;
    chips->addChip(QStringLiteral("Today"));
    column->addWidget(chips);
    column->addWidget(new QLabel(QStringLiteral("Sales ₹12,480.00")));
    screen.resize(1366, 768);
    screen.show();
    // grab() paints at once, without waiting for the event loop, which is what loads the faces and
    // styles.
    benchmark::DoNotOptimize(screen.grab());
}

void BM_FirstListDrawn(benchmark::State &state) {
    cloudWithAYear();
    drawAnotherScreen();
    bench::Laps laps(state);
    for (auto _ : state) {
        laps.start();
        // Built after the lap starts, so making the tab counts, but destroyed at the end of the
        // round, after laps.stop(), so tearing it down does not.
        ShownTab shown;
        QElapsedTimer guard;
        // Gives up after 20 seconds, so that a list that does not come ends as an error instead of
        // a hang.
        guard.start();
        while (!shown.firstCardShown() && guard.elapsed() < 20'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!shown.firstCardShown()) {
            state.SkipWithError("the list never showed");
            break;
        }
        // Forces the painting into the lap; the card being shown does not yet mean that it has
        // been drawn.
        benchmark::DoNotOptimize(shown.window.grab());
        laps.stop();
    }
}
BENCHMARK(BM_FirstListDrawn)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The live list alone: subscribed until its first 200 bills are read.
void BM_FirstListDelivered(benchmark::State &state) {
    cloudWithAYear();
    bench::Laps laps(state);
    for (auto _ : state) {
        laps.start();
        // A new container in each round makes the provider start afresh instead of returning the
        // bills of the round before.
        state::ProviderContainer container;
        // The listener does nothing: holding the subscription is its purpose, and the loop below
        // polls read() for the value. The handle lives until the round ends.
        auto listening = container.listen(
            purchaseBillsProvider,
            state::Listener<state::AsyncValue<std::vector<PurchaseBill>>>([](auto *, const auto &) {}));
        while (!container.read(purchaseBillsProvider).hasValue())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        laps.stop();
    }
}
BENCHMARK(BM_FirstListDelivered)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_RefilterAndRedraw(benchmark::State &state) {
    cloudWithAYear();
    // The loop below waits for the full list before the first lap, so that making the first cards
    // is not charged to a filter change.
    ShownTab shown;
    while (!shown.allCardsMade()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    auto *search = shown.window.findChild<AppTextField *>(names::search);
    auto *chips = shown.window.findChild<ChipRow *>(names::categories);
    const QStringList typed = {
        QStringLiteral("s"),          QStringLiteral("su"),       QStringLiteral("sup"), QStringLiteral("supplier 1"),
        QStringLiteral("supplier 1"), QStringLiteral("supplier"), QStringLiteral("")};
    bench::Laps laps(state);
    // The worst turn over all rounds, kept apart from the laps, which end with the first frame
    // after the change.
    double laterTurnMax = 0;
    int step = 0;
    for (auto _ : state) {
        laps.start();
        // Argument 1 steps through the chips from index 1 and leaves out chip 0: with 8 chips,
        // steps 0 to 6 click 1 to 7 and step 7 clicks 1 again. There must be at least two chips,
        // or the remainder divides by zero.
        if (state.range(0) == 0)
            search->setText(typed[step % typed.size()]);
        else
            chips->chip(1 + step % (chips->count() - 1))->click();
        // Painting directly puts layout and drawing of the new result into the lap, without a turn
        // of the event loop.
        benchmark::DoNotOptimize(shown.window.grab());
        laps.stop();
        ++step;
        // The cards below the first screen follow a batch per turn: each turn and its frame.
        state.PauseTiming();
        // Twenty turns also let outstanding cards be made before the next round. Each is timed
        // with its frame, in nanoseconds turned into milliseconds.
        for (int turn = 0; turn < 20; ++turn) {
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(shown.window.grab());
            laterTurnMax = std::max(laterTurnMax, double(timer.nsecsElapsed()) / 1e6);
        }
        state.ResumeTiming();
    }
    state.counters["later_turn_max_ms"] = laterTurnMax;
}
// Arg 0: a search keystroke; arg 1: a chip tap.
BENCHMARK(BM_RefilterAndRedraw)->Arg(0)->Arg(1)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_RatesMap(benchmark::State &state) {
    std::vector<PurchaseBill> newest;
    // Takes the last kListLimit bills with the newest first, beginning at i = 19,999. They are
    // built before the laps and need no cloud.
    for (int i = kBills - 1; i >= kBills - PurchaseRepository::kListLimit; --i) newest.push_back(yearBill(i));
    bench::Laps laps(state);
    for (auto _ : state) {
        laps.start();
        benchmark::DoNotOptimize(itemRatesOf(newest).size());
        laps.stop();
    }
}
BENCHMARK(BM_RatesMap)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// October's figures through whichever client the services use now.
void measureMonth(benchmark::State &state) {
    // Rewritten by each round, so the counter shows the last one. Both clients read the same year,
    // which makes their counts comparable. The caller must have set the Firestore instance first.
    int64_t bills = 0;
    bench::Laps laps(state);
    for (auto _ : state) {
        laps.start();
        const PurchasePeriodData data =
            testing_support::runTask(loadPurchasePeriod(PurchaseRepository(cloud::Firestore::instance()), DateTime::local(2025, 10, 1)));
        laps.stop();
        bills = data.billCount;
    }
    state.counters["bills"] = double(bills);
}

void BM_MonthInProcess(benchmark::State &state) {
    cloudWithAYear();
    measureMonth(state);
}
BENCHMARK(BM_MonthInProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Fills a SQLite server of its own through the engine directly, so the loopback connection carries
// only the device's traffic. Storing the year lies outside the laps.
void BM_MonthOverLoopback(benchmark::State &state) {
    server_testing::ServerWorld world(server_testing::Backend::Sqlite);
    storeYear(*world.engine);
    signInAsU1();
    server_testing::NetDevice device = world.device(world.tokens->issue("u1"));
    cloud::Firestore::setInstance(device.db);
    measureMonth(state);
    // Replaces the shared instance before device and world leave scope, so that it no longer
    // refers to a client whose server has gone.
    cloud::Firestore::setInstance(cloud::Firestore::notStarted("bench over"));
}
BENCHMARK(BM_MonthOverLoopback)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

// The platform must be set before QApplication starts, and the 0 lets one already in the
// environment win. The theme is applied before a benchmark makes its first widget.
int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

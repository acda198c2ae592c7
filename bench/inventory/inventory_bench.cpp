// The stock book at size: 2,000 items and 100,000 movements over 30 days. The inventory screen's
// figures and its refresh in place, and the pending request list PDF of 600 rows.
#include "features/inventory/inventory_model.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/inventory_screen.h"
#include "features/inventory/request_list_pdf.h"

#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/settings/settings_notifier.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace features::inventory;

namespace {

// Measures stock figures, a live screen's refresh and a PDF of plain rows. The first two share a
// database that stored() fills on its first call; the PDF benchmark builds its rows in memory and
// needs none. There are no separate laps here: the library times the whole loop body, so setup has
// to stay above the loop. main makes the QApplication first, and shuts the database down before
// the static stock and its temporary directory are destroyed.
constexpr int kItems = 2'000;
constexpr int kMovements = 100'000;
const QStringList kCategories = {"Vegetables", "Grocery", "Meat", "Dairy", "Spices", "Beverages", "Other", "Seafood"};

class StoredStock {
public:
    // dir_ is a member, so the temporary directory exists before this body runs. The boxes can be
    // filled only after initialize() has been given its paths.
    StoredStock() {
        QDir().mkpath(dir_.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
        std::vector<std::pair<box::Key, std::shared_ptr<InventoryItem>>> items;
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<InventoryItem>();
            item->id = QStringLiteral("item-%1").arg(i);
            item->name = QStringLiteral("Item %1").arg(i);
            item->category = kCategories[i % kCategories.size()];
            item->unit = QStringLiteral("kg");
            // Runs from -5 to 44, so the figures also meet negative and zero stock: item-0 has -5,
            // item-5 has 0 and item-49 has 44.
            item->quantity = i % 50 - 5;
            item->costRate = 20 + i % 300;
            // Every third item has a threshold of 10 and the rest have 0. item-3, with quantity
            // -2, is below its threshold; item-18, with 13, is above.
            item->lowThreshold = i % 3 == 0 ? 10 : 0;
            items.emplace_back(item->id, item);
        }
        testing_support::runTask(DatabaseService::inventoryBox().putAll(std::move(items)));
        std::vector<std::pair<box::Key, std::shared_ptr<StockMovement>>> moves;
        // Read once, so that all movements are spaced from the same instant.
        const DateTime now = DateTime::now();
        for (int i = 0; i < kMovements; ++i) {
            auto m = std::make_shared<StockMovement>();
            m->id = QStringLiteral("move-%1").arg(i);
            // Each item gets 50 movements. As 2,000 is even, an item's movements share one type:
            // item-2 has only "in", item-3 only "out".
            m->itemId = QStringLiteral("item-%1").arg(i % kItems);
            m->qty = 1 + i % 4;
            m->costRate = 30;
            m->type = i % 2 ? QStringLiteral("out") : QStringLiteral("in");
            m->source = i % 5 == 0 ? QStringLiteral("adjust") : QStringLiteral("manual");
            // Goes backwards, so move-0 is the newest. The oldest lies 99,999 * 26 = 2,599,974
            // seconds back, just over 30 days.
            m->dateTime = now.addSeconds(-int64_t(i) * 26);  // 30 days back
            moves.emplace_back(m->id, m);
        }
        testing_support::runTask(DatabaseService::inventoryMovementsBox().putAll(std::move(moves)));
    }

private:
    QTemporaryDir dir_;
};

// The library may call a benchmark function several times while it settles on an iteration count.
// The static keeps those calls from filling the database again.
StoredStock &stored() {
    static StoredStock stock;
    return stock;
}

void BM_InventoryFigures(benchmark::State &state) {
    stored();
    const InventoryRepository repository;
    // Loaded once, so the loop measures the figures and not the reading of the item list.
    const InventoryItems items = repository.getAllItems();
    for (auto _ : state) {
        const InventoryView view = inventoryView(items, repository, DateTime::now(), QStringLiteral("All"),
                                                 RegionConfig::india());
        benchmark::DoNotOptimize(view.tiles.size());
    }
}
BENCHMARK(BM_InventoryFigures)->Unit(benchmark::kMillisecond);

// A rebuild of the shown screen after the list reloaded (a change elsewhere): figures, chips and
// 2,000 tiles updated in place.
void BM_InventoryScreenRebuild(benchmark::State &state) {
    stored();
    state::ProviderContainer container;
    {
        InventoryScreen screen(container);
        screen.resize(1280, 800);
        screen.show();
        // Lets the first build and show finish before timing starts; the loop then measures only
        // updates to an existing screen.
        testing_support::drainEvents();
        for (auto _ : state) {
            container.notifier(inventoryItemsProvider).reload();
            // Draining inside the loop charges the work a reload queues to the same iteration, and
            // keeps it from piling up.
            testing_support::drainEvents();
        }
    }
}
BENCHMARK(BM_InventoryScreenRebuild)->Unit(benchmark::kMillisecond);

void BM_RequestListPdf600(benchmark::State &state) {
    PurchaseRows rows;
    // Quantities cycle from "0 kg" to "39 kg", so row 41 reads "Item 41" and "1 kg".
    for (int i = 0; i < 600; ++i) rows.append({QStringLiteral("Item %1").arg(i), QStringLiteral("%1 kg").arg(i % 40)});
    RestaurantSettings settings;
    settings.restaurantName = QStringLiteral("Spice Route");
    for (auto _ : state) {
        const QByteArray pdf = renderRequestListPdf(QStringLiteral("Pending — 5 Mar 2026"), rows, settings,
                                                    DateTime::local(2026, 3, 5));
        benchmark::DoNotOptimize(pdf.size());
    }
}
BENCHMARK(BM_RequestListPdf600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Opens the database if no benchmark that ran had done so, for instance when only the PDF was
    // selected, so shutdown() has one to close.
    stored();
    DatabaseService::shutdown();
    return 0;
}

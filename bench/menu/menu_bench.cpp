// The menu screen with 300 items in 20 categories, every item with a photo: one keystroke of
// the search (filter, chip counts, grid model), and the shrink of a 12-megapixel photo off the
// user-interface thread.
#include "core/database/database_service.h"
#include "features/menu/menu_grid_model.h"
#include "features/menu/menu_photos.h"
#include "features/menu/menu_providers.h"
#include "features/menu/menu_screen_model.h"
#include "support/test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace features::menu;
using testing_support::runTask;

constexpr int kItems = 300;
constexpr int kCategories = 20;

struct FilledMenu {
    QTemporaryDir dir;
    FilledMenu() {
        QDir().mkpath(dir.filePath("Local"));
        runTask(DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), dir.filePath("Documents")}));
        static const char *dishes[] = {"Chicken Biryani", "Paneer Tikka", "Masala Dosa", "Garlic Naan", "Sweet Lassi",
                                       "Veg Fried Rice"};
        for (int c = 0; c < kCategories; ++c) {
            Category cat;
            cat.id = QStringLiteral("cat-%1").arg(c);
            cat.name = QStringLiteral("Category %1").arg(c);
            cat.emoji = "🍛";
            cat.sortOrder = c;
            runTask(DatabaseService::categoriesBox().put(box::Key(cat.id), cat));
        }
        for (int i = 0; i < kItems; ++i) {
            MenuItem m;
            m.id = QStringLiteral("item-%1").arg(i, 3, 10, QChar('0'));
            m.name = QStringLiteral("%1 %2").arg(dishes[i % 6]).arg(i);
            m.categoryId = QStringLiteral("cat-%1").arg(i % kCategories);
            m.price = 100 + i;
            m.sortOrder = i;
            m.imagePath = QStringLiteral("https://files.example/menu_images/%1.jpg").arg(m.id);
            runTask(DatabaseService::menuItemsBox().put(box::Key(m.id), m));
        }
    }
    ~FilledMenu() { DatabaseService::shutdown(); }
};

// One keystroke: the search text changes, the filtered list, the chip counts (each from the
// store, as the screen counts them) and the grid's cards are made again.
void BM_SearchKeystroke(benchmark::State &state) {
    FilledMenu menu;
    state::ProviderContainer container;
    MenuGridModel grid;
    const QStringList typed{"c", "ch", "chi", "chic", "chick", "chicke", "chicken", ""};
    int n = 0;
    for (auto _ : state) {
        container.notifier(menuSearchQueryProvider).setState(typed[n++ % typed.size()]);
        const MenuItems &shown = container.read(filteredMenuItemsProvider);
        const Categories &cats = container.read(categoriesProvider);
        const MenuItemRepository repo = container.read(menuItemRepositoryProvider);
        const auto chips = categoryChips(cats, int(container.read(menuItemsProvider).size()), std::nullopt,
                                         [&](const QString &id) { return repo.countByCategory(id); });
        grid.setItems(shown, cats, [](double amount) { return QString::number(amount); },
                      [](const QString &) { return true; });
        benchmark::DoNotOptimize(chips.size());
    }
    state.counters["shown"] = double(grid.rowCount());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

QByteArray twelveMegapixelJpeg() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

// The whole shrink in its worker; the counter tells how long the user-interface thread was
// held at most while it ran (its event loop keeps turning meanwhile).
void BM_ShrinkTwelveMegapixelJpeg(benchmark::State &state) {
    const QByteArray bytes = twelveMegapixelJpeg();
    qint64 longestUiStall = 0;
    for (auto _ : state) {
        QElapsedTimer ui;
        ui.start();
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestUiStall = std::max(longestUiStall, ui.restart());
        });
        tick.start();
        const std::optional<QByteArray> out = runTask(resizeMenuImageOffMain(bytes));
        tick.stop();
        benchmark::DoNotOptimize(out);
    }
    state.counters["source_bytes"] = double(bytes.size());
    state.counters["ui_stall_ms"] = double(longestUiStall);
}
BENCHMARK(BM_ShrinkTwelveMegapixelJpeg)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) {
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

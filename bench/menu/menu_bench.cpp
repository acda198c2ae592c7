// The menu screen with 300 items in 20 categories, every item with a photo: one keystroke of
// the search (filter, chip counts, grid model), and the shrink of a 12-megapixel photo off the
// user-interface thread.
#include "core/database/database_service.h"
#include "core/theme/app_theme.h"
#include "features/menu/card_photo_cache.h"
#include "features/menu/menu_card_delegate.h"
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
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace features::menu;
using testing_support::runTask;

// Items are dealt out by i % kCategories, so 300 items over 20 categories give each category 15.
constexpr int kItems = 300;
constexpr int kCategories = 20;

// Opens the boxes under a temporary directory and writes the categories and items one put at a
// time, each run to its end by runTask. DatabaseService is shared by the whole process, so two of
// these must not stand at once.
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
            // Three digits with leading zeros, item-000 to item-299, so ids sorted as text keep
            // the order of i.
            m.id = QStringLiteral("item-%1").arg(i, 3, 10, QChar('0'));
            // The running number keeps the names apart although only six dishes repeat: item 7
            // becomes Paneer Tikka 7.
            m.name = QStringLiteral("%1 %2").arg(dishes[i % 6]).arg(i);
            m.categoryId = QStringLiteral("cat-%1").arg(i % kCategories);
            m.price = 100 + i;
            m.sortOrder = i;
            m.imagePath = QStringLiteral("https://files.example/menu_images/%1.jpg").arg(m.id);
            runTask(DatabaseService::menuItemsBox().put(box::Key(m.id), m));
        }
    }
    // The body runs before dir is destroyed, so the boxes are closed while their files still
    // exist.
    ~FilledMenu() { DatabaseService::shutdown(); }
};

// One keystroke: the search text changes, the filtered list, the chip counts (each from the
// store, as the screen counts them) and the grid's cards are made again.
void BM_SearchKeystroke(benchmark::State &state) {
    // Declared before container and grid and so destroyed after them: what reads the store is gone
    // before it is shut down.
    FilledMenu menu;
    state::ProviderContainer container;
    MenuGridModel grid;
    const QStringList typed{"c", "ch", "chi", "chic", "chick", "chicke", "chicken", ""};
    int n = 0;
    for (auto _ : state) {
        // n counts on over the rounds and wraps by the remainder: the ninth round has n = 8 and
        // types c again. The new text must be set before the reads below, which ask for the
        // results that follow from it.
        container.notifier(menuSearchQueryProvider).setState(typed[n++ % typed.size()]);
        const MenuItems &shown = container.read(filteredMenuItemsProvider);
        const Categories &cats = container.read(categoriesProvider);
        const MenuItemRepository repo = container.read(menuItemRepositoryProvider);
        // The total is that of the whole menu, not of the filtered list, and the callback counts a
        // category in the repository, so neither number follows the search text.
        const auto chips = categoryChips(cats, int(container.read(menuItemsProvider).size()), std::nullopt,
                                         [&](const QString &id) { return repo.countByCategory(id); });
        grid.setItems(shown, cats, [](double amount) { return QString::number(amount); },
                      [](const QString &) { return true; });
        benchmark::DoNotOptimize(chips.size());
    }
    // Rows left by the last round alone, so the figure depends on the text at which the run ended.
    state.counters["shown"] = double(grid.rowCount());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// A screenful of cards (six across, four down at 1366 x 768) painted once every photo has been
// decoded at card size.
void BM_PaintScreenfulOfCards(benchmark::State &state) {
    // Declared first and so destroyed last: the photo files outlive the cache that is asked for
    // them.
    QTemporaryDir photos;
    std::vector<MenuItem> items;
    std::vector<Category> categories;
    for (int c = 0; c < kCategories; ++c) {
        Category cat;
        cat.id = QStringLiteral("cat-%1").arg(c);
        cat.emoji = "🍛";
        categories.push_back(cat);
    }
    for (int i = 0; i < kItems; ++i) {
        QImage photo(800, 600, QImage::Format_RGB32);
        // Hues 0 to 299 give each item a photo of its own colour.
        photo.fill(QColor::fromHsv(i % 360, 160, 200));
        const QString path = photos.filePath(QStringLiteral("menu_%1.jpg").arg(i));
        photo.save(path, "JPG", 80);
        MenuItem m;
        m.id = QString::number(i);
        m.name = QStringLiteral("Chicken Biryani Family Pack %1").arg(i);
        m.categoryId = categories[std::size_t(i % kCategories)].id;
        m.price = 250 + i;
        // Popular are items 0, 7, 14 and so on up to 294, 43 of the 300, so each screenful mixes
        // both kinds of card.
        m.isPopular = i % 7 == 0;
        m.imagePath = path;
        items.push_back(m);
    }
    MenuGridModel model;
    model.setItems(items, categories, [](double amount) { return QStringLiteral("₹%1").arg(amount); },
                   [](const QString &) { return true; });
    CardPhotoCache cache;
    MenuCardDelegate delegate(&cache);
    const QSize card(210, 291);
    delegate.setCardSize(card);
    // Asks for each photo at the very size the delegate gives for this card, then turns the event
    // loop until the cache holds all 300, which keeps decoding out of the measured rounds. The
    // photo is dereferenced, so each item must have one.
    for (int i = 0; i < kItems; ++i) cache.photo(*model.card(i).photo, MenuCardDelegate::photoSize(card));
    while (cache.cached() < kItems) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QImage screen(1366, 768, QImage::Format_ARGB32_Premultiplied);
    // Moves on 24 cards a round, so successive rounds paint different photos. After 12 rounds it
    // is 288; the next screenful takes 288 to 299 and then 0 to 11, and first becomes 12.
    int first = 0;
    for (auto _ : state) {
        // Made and ended inside the round, so starting and finishing the painter is part of the
        // measured time.
        QPainter painter(&screen);
        for (int n = 0; n < 24; ++n) {
            QStyleOptionViewItem option;
            // Six columns with a gap of 12 and a margin of 16: card n = 7 is in column 1 of row 1,
            // at x = 16 + 222 = 238 and y = 16 + 303 = 319.
            option.rect = QRect(QPoint(16 + (n % 6) * (card.width() + 12), 16 + (n / 6) * (card.height() + 12)), card);
            delegate.paint(&painter, option, model.index((first + n) % kItems));
        }
        painter.end();
        first = (first + 24) % kItems;
    }
}
BENCHMARK(BM_PaintScreenfulOfCards)->Unit(benchmark::kMillisecond);

// Draws 4000 x 3000 pixels that change from one to the next, since a flat colour would compress to
// very little and give the decoder an easy source.
QByteArray twelveMegapixelJpeg() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // RGB32 keeps four bytes a pixel, so a row can be written as QRgb values directly instead
        // of through a call per pixel.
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
    // The largest gap over all rounds, in whole milliseconds, so a gap below one millisecond
    // counts as 0.
    qint64 longestUiStall = 0;
    for (auto _ : state) {
        QElapsedTimer ui;
        ui.start();
        QTimer tick;
        tick.setInterval(1);
        // restart() returns the time since the previous tick and begins the next gap: ticks at 1,
        // 2 and 14 ms give gaps of 1, 1 and 12, and 12 is kept. The lambda refers to ui, which is
        // declared before tick and so outlives it.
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
    // The zone has to be in the environment before tzset() reads it, and both come before Qt
    // starts.
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    // The platform plugin is chosen while QApplication is constructed, so this must be set
    // earlier; offscreen lets the cards be painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app);  // the application's own faces, as the cards are drawn with them
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The cashier's menu grid on a 300-item menu: the visible lists, one search keystroke, and a
// card tap (fast add) until the cards and the top bar are drawn again offscreen.
#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/menu_grid_model.h"
#include "features/cashier/screen/menu_grid_panel.h"
#include "features/cashier/screen/order_entry.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace features::cashier;

namespace {

// The two word lists have 15 and 10 entries, so item names run through 150 word pairs before one
// comes round again.
const QStringList kWords = {"Chicken", "Paneer",   "Mutton", "Veg",   "Butter",     "Tandoori", "Masala", "Fish",
                            "Egg",     "Mushroom", "Dal",    "Kadai", "Hyderabadi", "Malai",    "Garlic"};
const QStringList kDishes = {"Biryani", "Tikka", "Curry", "Naan", "Roll", "Fry", "Kebab", "Rice", "Soup", "Lassi"};

// Builds the same 20 categories and 300 items on each construction, so runs can be compared. The
// modulo rules overlap on purpose of variety: item 0 is popular, has meal times, is out of stock
// and has a variation, while item 1 has none of these.
struct Menu {
    MenuList items;
    CategoryList categories;
    Menu() {
        for (int c = 0; c < 20; ++c) {
            Category category;
            category.id = QStringLiteral("c%1").arg(c);
            category.name = QStringLiteral("Category %1").arg(c);
            category.emoji = QStringLiteral("🍛");
            category.sortOrder = c;
            categories.push_back(category);
        }
        for (int i = 0; i < 300; ++i) {
            MenuItem m;
            m.id = QStringLiteral("m%1").arg(i);
            // Item 17 takes word 17 % 15 = 2 and dish 17 / 15 = 1, giving "Mutton Tikka 17". Item
            // 150 is back at "Chicken Biryani", and the number at the end keeps it apart from item
            // 0.
            m.name = kWords[i % kWords.size()] + QLatin1Char(' ') + kDishes[(i / kWords.size()) % kDishes.size()] +
                     QStringLiteral(" %1").arg(i);
            // Spreads the items evenly, 15 to a category: c3 holds items 3, 23, 43 and so on.
            m.categoryId = QStringLiteral("c%1").arg(i % 20);
            m.price = 80 + i;
            m.sortOrder = i;
            m.shortCode = QString::number(100 + i);
            m.isPopular = i % 7 == 0;
            // Of the 15 items in c3, five (3, 63, 123, 183, 243) list Lunch, so the meal and
            // category filters of the first benchmark overlap.
            if (i % 3 == 0) m.mealTimes = {QStringLiteral("Lunch"), QStringLiteral("Dinner")};
            if (i % 11 == 0) m.stock = 0;
            if (i % 5 == 0) m.variations = {MenuVariation{"h", "Half", 60, std::nullopt, {}}};
            items.push_back(m);
        }
    }
};

void BM_VisibleLists300(benchmark::State &state) {
    const Menu menu;
    // The filters are built once, before the loop, so the timing covers deriving the view and not
    // making strings.
    const std::optional<QString> meal = QStringLiteral("Lunch");
    const std::optional<QString> category = QStringLiteral("c3");
    for (auto _ : state) benchmark::DoNotOptimize(menuGridViewOf(menu.items, menu.categories, meal, category, {}));
}
BENCHMARK(BM_VisibleLists300)->Unit(benchmark::kMicrosecond);

void BM_SearchKeystroke300(benchmark::State &state) {
    const Menu menu;
    const QString queries[] = {QStringLiteral("c"), QStringLiteral("ch"), QStringLiteral("chi"), QStringLiteral("12"),
                               QStringLiteral("tikka")};
    int i = 0;
    // The queries take turns, so the reported time is a mix of one letter, longer text and digits,
    // not the cost of one query.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            menuGridViewOf(menu.items, menu.categories, std::nullopt, std::nullopt, queries[i++ % 5]));
}
BENCHMARK(BM_SearchKeystroke300)->Unit(benchmark::kMicrosecond);

// A tap on a plain card with fast add on, until the card's badge and the bar are repainted.
void BM_CardTapUntilRepainted(benchmark::State &state) {
    // Declared first and so destroyed last: the boxes outlast the container and the screen that
    // use them.
    testing_support::LocalBoxes boxes;
    const Menu menu;
    for (const MenuItem &m : menu.items)
        testing_support::runTask(DatabaseService::menuItemsBox().put(box::Key(m.id), m));
    for (const Category &c : menu.categories)
        testing_support::runTask(DatabaseService::categoriesBox().put(box::Key(c.id), c));
    auto settings = std::make_shared<RestaurantSettings>();
    // Fast add has to be saved before the screen is built, since the timed tap is meant to add the
    // item directly.
    settings->fastAddCashier = true;
    testing_support::runTask(SettingsRepository().saveSettings(settings));

    state::ProviderContainer container;
    {
        // The inner block ends the screen's life before that of the container it was given by
        // reference.
        OrderEntry entry(container);
        entry.resize(1366, 700);
        entry.show();
        // Handles the events of the first show, so the first timed tap does not pay for them.
        testing_support::drainEvents();
        MenuGridPanel *panel = entry.gridPanel();
        int plain = 1;  // m1: no variation, in stock
        for (auto _ : state) {
            panel->tapCard(plain);
            // Events already posted by the tap go out first; processEvents then handles what is
            // pending after that, including what those handlers posted.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            state.PauseTiming();
            // Switches between items 1 and 2. Neither index is a multiple of 5 or 11, so both are
            // without variations and not set to zero stock.
            plain = plain == 1 ? 2 : 1;
            // Empties the cart once it passes 50 lines, so a long run does not time an ever larger
            // cart. The timer is paused here.
            if (container.read(currentOrderProvider).activeSet().items.size() > 50)
                container.notifier(currentOrderProvider).clearActiveSeat();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CardTapUntilRepainted)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    // The last argument 0 keeps a platform already set in the environment. This must come before
    // QApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

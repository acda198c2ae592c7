// The bill panel: deriving what it shows for a large cart, and an added line until the panel is
// redrawn (offscreen).
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/cashier/cashier_providers.h"
#include "features/cashier/panel/bill_panel.h"
#include "features/cashier/panel/bill_panel_model.h"
#include "models/restaurant_settings.h"
#include "models/staff.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace features::cashier;

// 40 lines in 4 sets (add-ons, notes, multipliers), half of them partly in the kitchen.
void BM_DeriveFortyLinesInFourSets(benchmark::State &state) {
    CurrentOrder cart = CurrentOrder::fresh(QStringLiteral("Dining"));
    cart.tableNumber = 7;
    cart.seatNumber = 2;
    cart.discountType = QStringLiteral("percent");
    cart.discountValue = 10;
    cart.paymentMethod = QStringLiteral("Cash");
    cart.parcelSets.clear();
    KitchenSent sent;
    for (int s = 0; s < 4; ++s) {
        ParcelSet set;
        set.parcelQty = 1 + s % 2;
        for (int i = 0; i < 10; ++i) {
            BillItem line;
            line.menuItemId = QStringLiteral("item-%1").arg(s * 10 + i);
            line.name = QStringLiteral("Dish number %1").arg(s * 10 + i);
            line.price = 120 + i * 15.5;
            line.quantity = 1 + i % 3;
            line.isVeg = i % 2 == 0;
            if (i % 3 == 0) line.addOns = {AddOn{.id = "c", .name = "Extra Cheese", .price = 40}};
            if (i % 4 == 0) line.note = QStringLiteral("less spicy");
            if (i % 2 == 0) sent.insert(lineKeyOf(line), 1);
            set.items.push_back(line);
        }
        cart.parcelSets.push_back(set);
    }
    RestaurantSettings settings;
    QHash<int64_t, Zone> zones;
    Zone terrace;
    terrace.name = QStringLiteral("Terrace");
    terrace.charge = 10;
    zones.insert(7, terrace);
    const BillPanelInputs in{.cart = cart, .settings = settings, .kitchenSent = sent, .zones = zones};
    for (auto _ : state) {
        BillPanelView view = BillPanelModel::derive(in);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_DeriveFortyLinesInFourSets)->Unit(benchmark::kMicrosecond);

// A line added to a cart of 10 until the panel has redrawn and painted itself offscreen.
void BM_AddedLineUntilPanelRedrawn(benchmark::State &state) {
    FixtureRestaurant restaurant;
    restaurant.signIn(restaurant.ownerSession());
    state::ProviderContainer &container = restaurant.container();
    auto &cart = container.notifier(currentOrderProvider);
    const auto &menu = restaurant.menuItems();
    BillPanel panel(PanelHost::Wide, container);
    panel.resize(546, 768);
    panel.show();
    QImage target(546, 768, QImage::Format_ARGB32_Premultiplied);
    cart.setPaymentMethod(QStringLiteral("Cash"));
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cart.state().activeSet().items.size() >= 14) {
            cart.clearActiveSeat();
            for (std::size_t i = 0; i < 10; ++i) cart.addItemWithQty(menu[i % menu.size()], 1, 1, {});
            cart.setPaymentMethod(QStringLiteral("Cash"));
            QCoreApplication::processEvents();
        }
        const MenuItem &item = menu[(10 + next++) % menu.size()];
        state.ResumeTiming();
        cart.addItemWithQty(item, 1, 1, {});
        QCoreApplication::processEvents();  // the panel redraws once per event-loop turn
        panel.render(&target);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_AddedLineUntilPanelRedrawn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

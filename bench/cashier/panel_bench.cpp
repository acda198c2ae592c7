// The bill panel: deriving what it shows for a large cart, and an added line until the panel is
// redrawn (offscreen).
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/cashier/order/cashier_providers.h"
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

// Sees the paint events of the window's widgets.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// A till of the fixture restaurant with the panel shown in its window and 10 lines in the cart.
struct PanelBench {
    FixtureRestaurant restaurant;
    BillPanel *panel = nullptr;
    std::size_t next = 0;

    PanelBench() {
        restaurant.signIn(restaurant.ownerSession());
        panel = new BillPanel(PanelHost::Wide, restaurant.container());
        panel->resize(546, 768);
        panel->show();
        refill();
    }
    ~PanelBench() { delete panel; }
    CurrentOrderNotifier &cart() { return restaurant.container().notifier(currentOrderProvider); }
    void refill() {
        cart().clearActiveSeat();
        for (std::size_t i = 0; i < 10; ++i) cart().addItemWithQty(menuItem(i), 1, 1, {});
        cart().setPaymentMethod(QStringLiteral("Cash"));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    const MenuItem &menuItem(std::size_t i) const { return restaurant.menuItems()[i % restaurant.menuItems().size()]; }
    // Keeps the cart between 10 and 14 lines, outside the timing.
    const MenuItem &nextItem(benchmark::State &state) {
        state.PauseTiming();
        if (cart().state().activeSet().items.size() >= 14) refill();
        const MenuItem &item = menuItem(10 + next++ % 4);
        state.ResumeTiming();
        return item;
    }
};

// A line added until the panel's window has repainted what changed (as on screen, offscreen).
void BM_AddedLineUntilPanelRedrawn(benchmark::State &state) {
    PanelBench bench;
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    for (auto _ : state) {
        const MenuItem &item = bench.nextItem(state);
        watch.painted = false;
        bench.cart().addItemWithQty(item, 1, 1, {});
        // The panel redraws on the next turn; its window repaints on the turn after the layout.
        for (int turn = 0; turn < 50 && !watch.painted; ++turn) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qApp->removeEventFilter(&watch);
}
BENCHMARK(BM_AddedLineUntilPanelRedrawn)->Unit(benchmark::kMillisecond);

// The same, then the whole panel painted again into an image (every widget, not only what changed).
void BM_AddedLineThenWholePanelRendered(benchmark::State &state) {
    PanelBench bench;
    QImage target(546, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const MenuItem &item = bench.nextItem(state);
        bench.cart().addItemWithQty(item, 1, 1, {});
        QCoreApplication::processEvents();
        bench.panel->render(&target);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_AddedLineThenWholePanelRendered)->Unit(benchmark::kMillisecond);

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

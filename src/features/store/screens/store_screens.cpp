// The printer shop for zerbano-screens: the shop with printers of no, one and several photos,
// loading and empty; the product page; the buy sheet, idle and busy; My Orders with each status
// and empty.
#include "core/state/provider_container.h"
#include "features/store/buy_sheet.h"
#include "features/store/my_printer_orders_screen.h"
#include "features/store/printer_store_screen.h"
#include "features/store/product_detail_screen.h"
#include "features/store/products_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>

#include <coroutine>

using namespace features::store;

namespace {

void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// Never answers: the shop stays loading.
struct NoAnswer {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

ShopProducts fixtureProducts() {
    return {
        {{"id", "rp3160"},
         {"name", "TVS RP 3160 Gold 80 mm Thermal Receipt Printer"},
         {"price", 8499.5},
         {"description", "80 mm, USB and LAN, auto cutter. One year warranty."},
         {"images", QStringList{"https://files.example/rp3160_a.jpg", "https://files.example/rp3160_b.jpg",
                                "https://files.example/rp3160_c.jpg"}}},
        {{"id", "bt58"},
         {"name", "Bluetooth 58 mm Printer"},
         {"price", 2499},
         {"images", QStringList{"https://files.example/bt58.jpg"}}},
        {{"id", "plain"}, {"name", "Kitchen Impact Printer"}, {"price", 11999}, {"images", QStringList{}}},
        {{"id", "off"}, {"name", "Discontinued"}, {"price", 100}, {"active", false}},
    };
}

CatalogueSource fixedCatalogue(ShopProducts products, bool answers) {
    return {[products, answers]() -> QCoro::Task<ShopProducts> {
                if (!answers) co_await NoAnswer{};
                co_return ShopProducts(products);
            },
            []() -> QCoro::Task<QString> { co_return QString(); },
            [](QString) -> QCoro::Task<void> { co_return; }};
}

screens::Entry shopEntry(const QString &name, ShopProducts products, bool answers) {
    screens::Entry e;
    e.name = name;
    e.signIn = [products, answers](FixtureRestaurant &r) {
        r.signIn(r.ownerSession(), {productsProvider.overrideWith([products, answers](state::Ref &) {
                     return std::make_unique<ProductsNotifier>(fixedCatalogue(products, answers));
                 })});
    };
    e.build = [](screens::Context &) -> QWidget * { return new PrinterStoreScreen; };
    e.state = [](screens::Context &, QWidget *) { settle(); };
    return e;
}

std::vector<PrinterOrder> fixtureOrders() {
    return {
        {{"id", "o1"}, {"productName", "TVS RP 3160 Gold"}, {"quantity", 2}, {"amount", 16999}, {"status", "pending"}},
        {{"id", "o2"}, {"productName", "Bluetooth 58 mm Printer"}, {"quantity", 1}, {"amount", 2499}, {"status", "paid"}},
        {{"id", "o3"},
         {"productName", "Bluetooth 58 mm Printer"},
         {"quantity", 1},
         {"amount", 2499},
         {"status", "shipped"},
         {"tracking", "DTDC D12345678"}},
        {{"id", "o4"}, {"productName", "Kitchen Impact Printer"}, {"quantity", 1}, {"amount", 11999}, {"status", "delivered"}},
        {{"id", "o5"}, {"quantity", 3}, {"amount", 2999.5}, {"status", "cancelled"}},
    };
}

QWidget *ordersScreen(std::vector<PrinterOrder> orders) {
    return new MyPrinterOrdersScreen([orders]() -> QCoro::Task<std::vector<PrinterOrder>> {
        co_return std::vector<PrinterOrder>(orders);
    });
}

}  // namespace

void registerStoreScreens(screens::Registry &registry) {
    registry.add(shopEntry(QStringLiteral("store.shop"), fixtureProducts(), true));
    registry.add(shopEntry(QStringLiteral("store.shopLoading"), {}, false));
    registry.add(shopEntry(QStringLiteral("store.shopEmpty"), {}, true));
    registry.add(screens::Entry{.name = QStringLiteral("store.product"), .build = [](screens::Context &) -> QWidget * {
                                    return new ProductDetailScreen(fixtureProducts()[0]);
                                }});
    registry.add(screens::Entry{.name = QStringLiteral("store.productNoPhoto"),
                                .build = [](screens::Context &) -> QWidget * {
                                    return new ProductDetailScreen(fixtureProducts()[2]);
                                }});
    for (const bool busy : {false, true}) {
        registry.add(screens::Entry{
            .name = busy ? QStringLiteral("store.buySheetBusy") : QStringLiteral("store.buySheet"),
            .build = [](screens::Context &) -> QWidget * { return new ProductDetailScreen(fixtureProducts()[1]); },
            .state =
                [busy](screens::Context &, QWidget *screen) {
                    settle();
                    openBuySheet(screen, fixtureProducts()[1]);
                    settle();
                    if (auto *sheet = screen->window()->findChild<BuySheet *>()) {
                        sheet->step(+1);
                        sheet->setBusy(busy);
                    }
                    settle();
                }});
    }
    registry.add(screens::Entry{.name = QStringLiteral("store.myOrders"),
                                .build = [](screens::Context &) { return ordersScreen(fixtureOrders()); },
                                .state = [](screens::Context &, QWidget *) { settle(); }});
    registry.add(screens::Entry{.name = QStringLiteral("store.myOrdersEmpty"),
                                .build = [](screens::Context &) { return ordersScreen({}); },
                                .state = [](screens::Context &, QWidget *) { settle(); }});
}

// The printer shop for zerbano-screens: the shop with printers of no, one and several photos,
// loading and empty; the product page; the buy sheet, idle and busy; My Orders with each status
// and empty; the maker's products (a hidden one), the product form new and edit, and the
// maker's orders with each status's actions and the ship and cancel dialogs.
#include "core/state/provider_container.h"
#include "features/store/buy_sheet.h"
#include "features/store/founder_orders_screen.h"
#include "features/store/founder_products_screen.h"
#include "features/store/object_names.h"
#include "features/store/store_providers.h"
#include "features/store/my_printer_orders_screen.h"
#include "features/store/printer_store_screen.h"
#include "features/store/product_detail_screen.h"
#include "features/store/products_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

#include <coroutine>

using namespace features::store;

namespace {

using screens::settle;

// Never answers: the shop stays loading.
using NoAnswer = screens::NoAnswer<>;

// The products cover three photos, one photo, an empty picture list and a product hidden by
// "active". The registrations below pick them by position (0 the three photos, 1 the single one, 2
// none), so a new product belongs at the end. The price 8499.5 has a half rupee to show the
// rounding: shopMoney makes it ₹8,500.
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

// A catalogue without server or storage. The cache reads as empty, so what is shown comes from the
// fetch alone, and writes are dropped, so drawing the screens leaves the real "products_cache" box
// as it was.
CatalogueSource fixedCatalogue(ShopProducts products, bool answers) {
    return {[products, answers]() -> QCoro::Task<ShopProducts> {
                // The fetch stops here for good, so ProductsNotifier::firstLoad never reaches the
                // line that clears loading_.
                if (!answers) co_await NoAnswer{};
                co_return ShopProducts(products);
            },
            []() -> QCoro::Task<QString> { co_return QString(); },
            [](QString) -> QCoro::Task<void> { co_return; }};
}

// A shop screen over a fixed catalogue. The override is passed along with the sign-in, so the
// container that build hands to the screen holds a notifier fed by fixedCatalogue instead of the
// live source. founderProductsEntry starts from this entry too, so a change to the sign-in here
// also reaches the maker's product screens.
screens::Entry shopEntry(const QString &name, ShopProducts products, bool answers) {
    screens::Entry e;
    e.name = name;
    e.signIn = [products, answers](FixtureRestaurant &r) {
        r.signIn(r.ownerSession(), {productsProvider.overrideWith([products, answers](state::Ref &) {
                     return std::make_unique<ProductsNotifier>(fixedCatalogue(products, answers));
                 })});
    };
    e.build = [](screens::Context &c) -> QWidget * { return new PrinterStoreScreen(c.restaurant.container()); };
    e.state = [](screens::Context &, QWidget *) { settle(); };
    return e;
}

// One order for each status that statusStyle tells apart. Only o3 has a tracking number, so
// trackingLine is empty for the others, and o5 has no product name, so orderTitle falls back to
// "Printer  ×3". The ship and cancel dialogs below find their buttons by the ids o2 and o3, so
// those ids and their statuses must stay together.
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

// The lambda holds its own copy of the orders, as the screen may call it after this function has
// returned. Each call answers with a fresh copy, so loading again shows the same list.
QWidget *ordersScreen(std::vector<PrinterOrder> orders) {
    return new MyPrinterOrdersScreen([orders]() -> QCoro::Task<std::vector<PrinterOrder>> {
        co_return std::vector<PrinterOrder>(orders);
    });
}

// The same orders with the customer's details that the maker's list needs on top.
std::vector<PrinterOrder> founderFixtureOrders() {
    std::vector<PrinterOrder> orders = fixtureOrders();
    for (PrinterOrder &o : orders) {
        o.insert("customerName", "Asha Menon");
        o.insert("customerPhone", "+91 98765 43210");
        o.insert("deliveryAddress", "Spice Route, 12 MG Road, Kochi 682016");
    }
    // The first order goes without a phone number, so the pictures also cover a customer who has
    // none.
    orders[0].remove("customerPhone");
    return orders;
}

// A gateway for the maker's screens that answers with fixed orders and refuses changes, so a press
// on a button can alter nothing. Only the three functions set here can be used: a screen state
// that saves a product or uploads a picture would have to set those functions first.
std::shared_ptr<const ShopGateway> pictureGateway(std::vector<PrinterOrder> orders) {
    auto g = std::make_shared<ShopGateway>();
    g->founderOrders = [orders]() -> QCoro::Task<std::vector<PrinterOrder>> {
        co_return std::vector<PrinterOrder>(orders);
    };
    g->updateOrder = [](QString, QString, std::optional<QString>) -> QCoro::Task<utils::Result<>> {
        co_return utils::Failure{QStringLiteral("Update failed"), QStringLiteral("picture")};
    };
    g->removeProduct = [](QString) -> QCoro::Task<utils::Result<>> {
        co_return utils::Failure{QStringLiteral("Could not delete the printer"), QStringLiteral("picture")};
    };
    return g;
}

// Takes the name and the fixed catalogue's sign-in from shopEntry and replaces its build and
// state. The catalogue always answers here, so an empty `products` shows the empty list and not
// the loading one.
screens::Entry founderProductsEntry(const QString &name, ShopProducts products,
                                    std::function<void(FounderProductsScreen *)> state = {}) {
    screens::Entry e = shopEntry(name, std::move(products), true);
    e.build = [](screens::Context &c) -> QWidget * {
        return new FounderProductsScreen(pictureGateway({}), {}, c.restaurant.container());
    };
    e.state = [state](screens::Context &, QWidget *screen) {
        // The first settle comes before `state`, so that the screen has its products when a form
        // is opened on it; the second lets the opened form take its place.
        settle();
        // The cast cannot fail for this entry, because build above creates exactly this type.
        if (state) state(qobject_cast<FounderProductsScreen *>(screen));
        settle();
    };
    return e;
}

// The maker's orders, optionally with a dialog open. `press` is the object name of the button to
// click; when it is empty the list stays as loaded. No sign-in is set, as the screen is given
// nothing but the gateway.
screens::Entry founderOrdersEntry(const QString &name, std::vector<PrinterOrder> orders,
                                  const QString &press = {}) {
    screens::Entry e;
    e.name = name;
    e.build = [orders](screens::Context &) -> QWidget * { return new FounderOrdersScreen(pictureGateway(orders)); };
    e.state = [press](screens::Context &, QWidget *screen) {
        settle();
        if (press.isEmpty()) return;
        // A name that matches no button is passed over without an error, and the picture then
        // shows the plain list. The order named in `press` must therefore have a status that
        // offers the action.
        if (auto *button = screen->findChild<QAbstractButton *>(press)) button->click();
        settle();
        // The search starts at the window, because a dialog need not be a child of the screen. It
        // fills the first line field found there, and where there is none nothing is typed.
        if (auto *field = screen->window()->findChild<QLineEdit *>()) field->setText("DTDC D12345678");
        settle();
    };
    return e;
}

// Adds entries drawn for India only.
struct IndiaOnly {
    screens::Registry &registry;
    // Replaces whatever regions the entry came with; an entry for other regions has to go to the
    // registry directly.
    void add(screens::Entry e) {
        e.regions = {QStringLiteral("IN")};
        registry.add(std::move(e));
    }
};

}  // namespace

void registerStoreScreens(screens::Registry &registry) {
    // A UAE restaurant never opens the shop ("Buy a Printer" opens a WhatsApp chat there); the
    // founder's pages follow the founder's account, not the restaurant's country.
    IndiaOnly shop{registry};
    shop.add(shopEntry(QStringLiteral("store.shop"), fixtureProducts(), true));
    // This entry and the next both have no products and differ only in `answers`: without an
    // answer the notifier stays in loading, with an empty answer loading ends and the shop is
    // shown as empty.
    shop.add(shopEntry(QStringLiteral("store.shopLoading"), {}, false));
    shop.add(shopEntry(QStringLiteral("store.shopEmpty"), {}, true));
    shop.add(screens::Entry{.name = QStringLiteral("store.product"), .build = [](screens::Context &c) -> QWidget * {
                                    return new ProductDetailScreen(fixtureProducts()[0], c.restaurant.container());
                                }});
    shop.add(screens::Entry{.name = QStringLiteral("store.productNoPhoto"),
                                .build = [](screens::Context &c) -> QWidget * {
                                    return new ProductDetailScreen(fixtureProducts()[2], c.restaurant.container());
                                }});
    // Both buy sheet entries share one build and one sequence of steps, so the two pictures differ
    // only in the busy state.
    for (const bool busy : {false, true}) {
        shop.add(screens::Entry{
            .name = busy ? QStringLiteral("store.buySheetBusy") : QStringLiteral("store.buySheet"),
            .build = [](screens::Context &c) -> QWidget * {
                return new ProductDetailScreen(fixtureProducts()[1], c.restaurant.container());
            },
            .state =
                [busy](screens::Context &c, QWidget *screen) {
                    // The page settles before the sheet is opened over it, and the sheet settles
                    // before it is looked up in the window.
                    settle();
                    openBuySheet(screen, fixtureProducts()[1], c.restaurant.container());
                    settle();
                    if (auto *sheet = screen->window()->findChild<BuySheet *>()) {
                        // One step up from the starting quantity, so that the sheet is drawn with
                        // a changed quantity. It comes before setBusy, while the sheet is still
                        // idle.
                        sheet->step(+1);
                        sheet->setBusy(busy);
                    }
                    settle();
                }});
    }
    shop.add(screens::Entry{.name = QStringLiteral("store.myOrders"),
                                .build = [](screens::Context &) { return ordersScreen(fixtureOrders()); },
                                .state = [](screens::Context &, QWidget *) { settle(); }});
    // A copy for the maker's screens, so the "imageUrl" added to it does not reach the shop's
    // entries. imagesOf still returns the three links of "images", since it turns to "imageUrl"
    // only when that list gives nothing.
    ShopProducts founderList = fixtureProducts();
    founderList[0].insert("imageUrl", "https://files.example/rp3160_a.jpg");
    registry.add(founderProductsEntry(QStringLiteral("store.founderProducts"), founderList));
    registry.add(founderProductsEntry(QStringLiteral("store.founderProductsEmpty"), {}));
    registry.add(founderProductsEntry(QStringLiteral("store.productFormNew"), {},
                                      [](FounderProductsScreen *s) { s->openForm(std::nullopt); }));
    // The form gets the first product of the same list the screen shows behind it, which has a
    // description and three stored pictures to fill the fields with.
    registry.add(founderProductsEntry(QStringLiteral("store.productFormEdit"), founderList,
                                      [founderList](FounderProductsScreen *s) { s->openForm(founderList[0]); }));
    registry.add(founderOrdersEntry(QStringLiteral("store.founderOrders"), founderFixtureOrders()));
    registry.add(founderOrdersEntry(QStringLiteral("store.founderOrdersEmpty"), {}));
    // The button's name is the prefix followed by the order's id: here the ship button of o2, the
    // paid order, and in the next entry the cancel button of o3, the shipped one.
    registry.add(founderOrdersEntry(QStringLiteral("store.shipDialog"), founderFixtureOrders(),
                                    QLatin1String(names::shipPrefix) + QStringLiteral("o2")));
    registry.add(founderOrdersEntry(QStringLiteral("store.cancelDialog"), founderFixtureOrders(),
                                    QLatin1String(names::cancelPrefix) + QStringLiteral("o3")));
    shop.add(screens::Entry{.name = QStringLiteral("store.myOrdersEmpty"),
                                .build = [](screens::Context &) { return ordersScreen({}); },
                                .state = [](screens::Context &, QWidget *) { settle(); }});
}

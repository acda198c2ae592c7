// Headless smoke tests of the shop's screens: the catalogue grid, the product page, the buy
// sheet and My Orders, on the fixture restaurant (India) with a fake shop server.
#include "features/store/buy_sheet.h"
#include "features/store/my_printer_orders_screen.h"
#include "features/store/object_names.h"
#include "features/store/printer_store_screen.h"
#include "features/store/product_detail_screen.h"
#include "features/store/products_notifier.h"
#include "features/store/store_providers.h"

#include "core/state/provider_container.h"
#include "core/widgets/route.h"
#include "platform/external_links.h"
#include "support/screen_harness.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>

using namespace features::store;
namespace names = features::store::names;
using testing_support::ScreenHarness;
using testing_support::Gate;

namespace {

// The arguments of one createOrder call, kept so that tests can check what the sheet sent.
struct OrderRequest {
    QString address, name, phone, productId;
    qint64 qty = 0;
};

// One product for each case the screens tell apart: several photos, one photo, none, and hidden.
ShopProducts catalogue() {
    return {{{"id", "rp3160"},
             {"name", "RP3160"},
             {"price", 1499.5},
             {"images", QStringList{"https://f/a.jpg", "https://f/b.jpg", "https://f/c.jpg"}}},
            {{"id", "bt58"}, {"name", "BT58"}, {"price", 2499}, {"images", QStringList{"https://f/bt.jpg"}}},
            {{"id", "plain"}, {"name", "Plain"}, {"price", 999}},
            {{"id", "off"}, {"name", "Old"}, {"price", 100}, {"active", false}}};
}

// Runs the shop's screens on a signed-in fixture restaurant whose product list and shop gateway
// are replaced by fakes living in this object. A test calls start first, then shows a screen or
// opens the sheet, and reads what happened from requests_ and opened_. The fakes read the members
// at the time of each call, so a test can change the next answer in between.
class ShopScreens : public ::testing::Test {
protected:
    // Must run before any screen is built, because it installs the overrides that the screens read
    // from the container. The products are stored first since the fetch callback copies them from
    // the member.
    void start(ShopProducts products, bool serverAnswers = true) {
        products_ = std::move(products);
        serverAnswers_ = serverAnswers;
        restaurant_.signIn(
            restaurant_.ownerSession(),
            {productsProvider.overrideWith([this](state::Ref &) {
                 return std::make_unique<ProductsNotifier>(CatalogueSource{
                     [this]() -> QCoro::Task<ShopProducts> {
                         // Holding the fetch here keeps the notifier loading until the test
                         // releases the gate.
                         if (!serverAnswers_) co_await catalogueGate_.wait();
                         co_return ShopProducts(products_);
                     },
                     []() -> QCoro::Task<QString> { co_return QString(); },
                     [](QString) -> QCoro::Task<void> { co_return; }});
             }),
             shopGatewayProvider.overrideWithValue(gateway())});
        // The opener is set globally and captures this fixture, so TearDown has to take it out
        // again. Links are collected here instead of reaching a browser.
        platform::setExternalLinkOpener([this](const QString &link) {
            opened_ << link;
            return true;
        });
    }
    void TearDown() override {
        // Both gates are released first so that no coroutine is left waiting on them. The harness
        // goes next, while the container its screens were built with still exists, and the opener
        // that points at this object is cleared last.
        catalogueGate_.release();
        orderGate_.release();
        ui_.reset();
        platform::setExternalLinkOpener({});
    }
    std::shared_ptr<const ShopGateway> gateway() {
        auto g = std::make_shared<ShopGateway>();
        g->createOrder = [this](QString address, QString name, QString phone, QString productId,
                                qint64 qty) -> QCoro::Task<std::optional<QVariantMap>> {
            // The request is recorded before the wait, so a test can count orders while one is
            // still pending. The failure flag and the answer are read only after the wait.
            requests_.push_back({address, name, phone, productId, qty});
            if (holdOrder_) co_await orderGate_.wait();
            if (orderThrows_) throw std::runtime_error("offline");
            co_return answer_;
        };
        g->myOrders = [this]() -> QCoro::Task<std::vector<PrinterOrder>> { co_return std::vector(orders_); };
        return g;
    }
    BuySheet *openSheet(const ShopProduct &product) {
        // The sheet needs a page to open over, and an empty widget is enough.
        auto *page = ui().show(new QWidget);
        openBuySheet(page, product, restaurant_.container());
        return ui().find<BuySheet>(names::buySheet);
    }
    void typeAddress(const QString &text) { ui().find<QPlainTextEdit>(names::address)->setPlainText(text); }
    ScreenHarness &ui() { return *ui_; }

    FixtureRestaurant restaurant_;
    // Held by pointer so that TearDown can destroy it ahead of the other members.
    std::unique_ptr<ScreenHarness> ui_ = std::make_unique<ScreenHarness>();
    ShopProducts products_;
    bool serverAnswers_ = true;
    Gate catalogueGate_;
    Gate orderGate_;
    bool holdOrder_ = false;
    bool orderThrows_ = false;
    // The default is an order that succeeds, with a link that isPaymentLink accepts.
    std::optional<QVariantMap> answer_ = QVariantMap{{"success", true}, {"paymentUrl", "http://127.0.0.1:8765/pay/o1"}};
    std::vector<OrderRequest> requests_;
    std::vector<PrinterOrder> orders_;
    QStringList opened_;
};

TEST_F(ShopScreens, TheShopShowsVisibleProductsWithTheirBadges) {
    start(catalogue());
    ui().show(new PrinterStoreScreen(restaurant_.container()));
    const QString card = names::productPrefix;
    ASSERT_TRUE(ui().find(card + "rp3160"));
    EXPECT_TRUE(ui().find(card + "rp3160.badge")) << "three photos";
    EXPECT_TRUE(ui().find(card + "bt58"));
    EXPECT_FALSE(ui().find(card + "bt58.badge")) << "one photo has no badge";
    EXPECT_TRUE(ui().find(card + "plain"));
    EXPECT_FALSE(ui().find(card + "off")) << "a hidden product never shows in the shop";
}

TEST_F(ShopScreens, LoadingThenEmpty) {
    // The fetch is held back, so the loading view can be seen before the empty one.
    start({}, false);
    ui().show(new PrinterStoreScreen(restaurant_.container()));
    EXPECT_TRUE(ui().find(names::storeLoading)->isVisible());
    catalogueGate_.release();
    ui().settle();
    EXPECT_TRUE(ui().find(names::storeEmpty)->isVisible()) << "\"No printers available yet.\" once loading ends";
}

TEST_F(ShopScreens, TheProductPageTurnsItsPhotosAndOpensTheSheet) {
    start(catalogue());
    auto *page = ui().show(new ProductDetailScreen(catalogue()[0], restaurant_.container()));
    // Dots are numbered from zero, so ".2" is the third of the three photos.
    ASSERT_TRUE(ui().find(names::pageDots + QString(".2")));
    ui().click(names::pageDots + QString(".2"));
    EXPECT_EQ(page->currentPicture(), 2);
    ui().click(names::buyNow);
    EXPECT_TRUE(ui().find<BuySheet>(names::buySheet));

    // A second harness keeps this lookup apart from the first page, whose dots are still there.
    ScreenHarness single;
    single.show(new ProductDetailScreen(catalogue()[1], restaurant_.container()));
    EXPECT_FALSE(single.find(names::pageDots)) << "one photo has no dots";
}

TEST_F(ShopScreens, TheSheetOrdersAndOpensTheServersPaymentPage) {
    start(catalogue());
    BuySheet *sheet = openSheet(catalogue()[0]);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(ui().find<QPlainTextEdit>(names::address)->toPlainText().isEmpty()) << "the restaurant's address";
    sheet->step(-1);
    EXPECT_EQ(sheet->quantity(), 1);
    // From 1, 120 steps up stop at 99, and 97 steps down leave 2. The label must then show 2 ×
    // 1499.5 = 2999.
    for (int i = 0; i < 120; ++i) sheet->step(+1);
    EXPECT_EQ(sheet->quantity(), 99);
    for (int i = 0; i < 97; ++i) sheet->step(-1);
    // In a button's text a single ampersand marks a shortcut key, so a visible one is written
    // twice and has to be folded back for the comparison.
    EXPECT_EQ(ui().find<QAbstractButton>(names::pay)->text().replace("&&", "&"), "Pay ₹2,999 & Order");

    typeAddress("   ");
    // An address of spaces counts as empty and is refused in the sheet, before any request goes
    // out.
    ui().click(names::pay);
    EXPECT_EQ(ui().snackText(), "Enter a delivery address");
    EXPECT_TRUE(requests_.empty());

    typeAddress("  12 MG Road, Kochi  ");
    ui().click(names::pay);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].address, "12 MG Road, Kochi");
    EXPECT_EQ(requests_[0].productId, "rp3160");
    EXPECT_EQ(requests_[0].qty, 2);
    EXPECT_FALSE(requests_[0].phone.isEmpty()) << "the session's phone";
    EXPECT_EQ(opened_, QStringList{"http://127.0.0.1:8765/pay/o1"});
    EXPECT_FALSE(ui().find<BuySheet>(names::buySheet)) << "the sheet closes";
}

TEST_F(ShopScreens, AnOrderThatCannotStartKeepsTheSheetOpen) {
    start(catalogue());
    struct Case {
        std::optional<QVariantMap> answer;
        bool throws;
        QString message;
    };
    // No answer, an empty link and a link that is not a web address all count as a payment that
    // could not start, even when the answer says success. Only a thrown error has its own message.
    const std::vector<Case> cases{
        {std::nullopt, false, "Could not start payment. Try again."},
        {QVariantMap{{"success", true}, {"paymentUrl", ""}}, false, "Could not start payment. Try again."},
        {QVariantMap{{"success", true}, {"paymentUrl", "javascript:alert(1)"}}, false,
         "Could not start payment. Try again."},
        {std::nullopt, true, "Order failed. Try again."},  // the cause is logged, not shown
    };
    // One sheet serves all the cases, so each failure must clear the busy state or the next click
    // would send nothing.
    BuySheet *sheet = openSheet(catalogue()[1]);
    for (const Case &c : cases) {
        answer_ = c.answer;
        orderThrows_ = c.throws;
        // The first three cases expect the same text, so a message left over from the case before
        // would let the check pass by mistake.
        SnackBarHost::of(&ui().window())->clear();
        ui().click(names::pay);
        EXPECT_EQ(ui().snackText(), c.message);
        ASSERT_TRUE(ui().find<BuySheet>(names::buySheet));
        EXPECT_FALSE(sheet->isBusy());
    }
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(ShopScreens, ASheetClosedMeanwhileStillOpensTheLinkSilently) {
    start(catalogue());
    // Keeps the order pending, so that the sheet can be clicked again and closed before the answer
    // comes.
    holdOrder_ = true;
    BuySheet *sheet = openSheet(catalogue()[1]);
    ui().click(names::pay);
    EXPECT_TRUE(sheet->isBusy());
    ui().click(names::pay);
    EXPECT_EQ(requests_.size(), 1u) << "busy: one order at a time";
    Route::of(sheet)->close();
    ui().settle();
    // The answer now arrives after the sheet was closed. The payment page still opens, because the
    // order had already been sent, but nothing is reported on the screen.
    orderGate_.release();
    ui().settle();
    EXPECT_EQ(opened_.size(), 1);
    EXPECT_TRUE(ui().snackText().isEmpty());
}

TEST_F(ShopScreens, MyOrdersListsTilesOrSaysNone) {
    start({});
    // The second order has neither status nor tracking and must still get its tile.
    orders_ = {{{"id", "o1"}, {"status", "shipped"}, {"tracking", "T9"}}, {{"id", "o2"}}};
    ui().show(new MyPrinterOrdersScreen(restaurant_.container().read(shopGatewayProvider)));
    EXPECT_TRUE(ui().find(names::orderPrefix + QString("o1")));
    EXPECT_TRUE(ui().find(names::orderPrefix + QString("o2")));
    orders_.clear();
    // The new screen gets its own harness, so the tiles of the first one cannot be found in it.
    // The gateway copies orders_ on each call and now hands out an empty list.
    ScreenHarness empty;
    empty.show(new MyPrinterOrdersScreen(restaurant_.container().read(shopGatewayProvider)));
    EXPECT_TRUE(empty.find(names::myOrdersEmpty)->isVisible());
}

}  // namespace

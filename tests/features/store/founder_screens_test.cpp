// Headless smoke tests of the maker's pages and of the hub's "Buy a Printer" entry.
#include "features/store/founder_orders_screen.h"
#include "features/store/founder_products_screen.h"
#include "features/store/object_names.h"
#include "features/store/printer_store_entry.h"
#include "features/store/product_form.h"
#include "features/store/products_notifier.h"
#include "features/store/store_providers.h"

#include "features/settings/settings_notifier.h"

#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "platform/external_links.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"

#include <QLineEdit>
#include <QUrl>

#include <gtest/gtest.h>

using namespace features::store;
namespace names = features::store::names;
using testing_support::ScreenHarness;

namespace {

// One call to updateOrder as the screen made it. The tracking keeps "none given" apart from a
// text.
struct Update {
    QString orderId;
    QString status;
    std::optional<QString> tracking;
};

// The pages get their data from two places, and both are replaced: the catalogue comes through
// productsProvider in the container, while orders and writes go through the ShopGateway that a
// test passes to the screen. Both read and record in the fields below.
class FounderScreens : public ::testing::Test {
protected:
    void SetUp() override {
        container_ = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{productsProvider.overrideWith([this](state::Ref &) {
                return std::make_unique<ProductsNotifier>(CatalogueSource{
                    [this]() -> QCoro::Task<ShopProducts> {
                        // Reads are counted because a refresh of the catalogue can only be noticed
                        // from here.
                        ++catalogueReads_;
                        co_return ShopProducts(catalogue_);
                    },
                    []() -> QCoro::Task<QString> { co_return QString(); },
                    [](QString) -> QCoro::Task<void> { co_return; }});
            })});
    }
    void TearDown() override {
        // The harness holds the screens, and the products screen was given a reference to the
        // container, so the harness has to go first.
        harness_.reset();
        container_.reset();
    }

    // Only these four callbacks are filled in. They capture the fixture, so a gateway must not be
    // called after the test that made it.
    std::shared_ptr<const ShopGateway> gateway() {
        auto g = std::make_shared<ShopGateway>();
        g->founderOrders = [this]() -> QCoro::Task<std::vector<PrinterOrder>> {
            ++orderReads_;
            // A copy is returned, so orders_ stays as the test set it and a second read gives the
            // same orders.
            co_return std::vector<PrinterOrder>(orders_);
        };
        g->updateOrder = [this](QString id, QString status, std::optional<QString> tracking) -> QCoro::Task<utils::Result<>> {
            // The call is recorded before updateOk_ is looked at, so refused changes appear in
            // updates_ too.
            updates_.push_back({id, status, tracking});
            if (updateOk_) co_return utils::Result<>();
            co_return utils::Failure{QStringLiteral("Update failed"), QStringLiteral("refused")};
        };
        g->removeProduct = [this](QString id) -> QCoro::Task<utils::Result<>> {
            removed_ << id;
            co_return utils::Result<>();
        };
        g->setProduct = [this](bool, QString, QString, QStringList, QString, double)
            -> QCoro::Task<std::optional<QString>> {
            // The count is what matters here: a form that fails its checks must leave it at zero.
            ++writes_;
            co_return QStringLiteral("x");
        };
        return g;
    }
    ScreenHarness &ui() { return *harness_; }

    std::unique_ptr<state::ProviderContainer> container_;
    std::unique_ptr<ScreenHarness> harness_ = std::make_unique<ScreenHarness>();
    ShopProducts catalogue_;
    std::vector<PrinterOrder> orders_;
    std::vector<Update> updates_;
    QStringList removed_;
    bool updateOk_ = true;
    int orderReads_ = 0;
    int catalogueReads_ = 0;
    int writes_ = 0;
};

TEST_F(FounderScreens, OrdersOfferTheirStatusActionsAndShipWithTracking) {
    // The orders cover three cases: paid, which can be shipped or cancelled; delivered, which is
    // finished; and one with no status at all, which can be cancelled but not shipped.
    orders_ = {{{"id", "o1"}, {"status", "paid"}, {"productName", "RP3160"}, {"quantity", 2}, {"amount", 2999.5}},
               {{"id", "o2"}, {"status", "delivered"}},
               {{"id", "o3"}}};
    ui().show(new FounderOrdersScreen(gateway()));
    EXPECT_EQ(orderReads_, 1);
    EXPECT_TRUE(ui().find(names::shipPrefix + QString("o1")));
    EXPECT_TRUE(ui().find(names::cancelPrefix + QString("o1")));
    EXPECT_FALSE(ui().find(names::deliverPrefix + QString("o1")));
    EXPECT_FALSE(ui().find(names::cancelPrefix + QString("o2"))) << "a delivered order offers nothing";
    EXPECT_TRUE(ui().find(names::cancelPrefix + QString("o3"))) << "no status reads as pending";
    EXPECT_FALSE(ui().find(names::shipPrefix + QString("o3")));

    ui().click(names::shipPrefix + QString("o1"));
    auto *field = ui().find<AppTextField>(names::shipTracking);
    ASSERT_TRUE(field);
    // The spaces around the number are there to be trimmed: "  DTDC 42 " has to arrive as "DTDC
    // 42".
    field->setText("  DTDC 42 ");
    ui().click(QString(names::shipDialog) + ".ship");
    ASSERT_EQ(updates_.size(), 1u);
    EXPECT_EQ(updates_[0].orderId, "o1");
    EXPECT_EQ(updates_[0].status, "shipped");
    EXPECT_EQ(updates_[0].tracking, std::optional<QString>("DTDC 42"));
    EXPECT_EQ(orderReads_, 2) << "the list is read again after the change";

    // The fake still reports the order as paid after the first shipment, so its Ship button is
    // there to be pressed again.
    ui().click(names::shipPrefix + QString("o1"));
    ui().click(QString(names::shipDialog) + ".ship");
    // at() throws if no second update was recorded, where an index would read past the end.
    EXPECT_EQ(updates_.at(1).tracking, std::nullopt) << "an empty field sends no tracking";
    ui().click(names::shipPrefix + QString("o1"));
    ui().click(QString(names::shipDialog) + ".cancel");
    EXPECT_EQ(updates_.size(), 2u) << "the dialog's Cancel sends nothing";
}

TEST_F(FounderScreens, ARefusedChangeSaysUpdateFailedAndKeepsTheList) {
    orders_ = {{{"id", "o1"}, {"status", "shipped"}}};
    updateOk_ = false;
    ui().show(new FounderOrdersScreen(gateway()));
    ui().click(names::cancelPrefix + QString("o1"));
    ui().click("confirmDialog.confirm");
    ASSERT_EQ(updates_.size(), 1u);
    EXPECT_EQ(updates_[0].status, "cancelled");
    EXPECT_EQ(ui().snackText(), "Update failed");
    // The count stays at the single read made on opening, since a refused change gives no reason
    // to load the list again.
    EXPECT_EQ(orderReads_, 1);

    // The order still offers its actions after the refusal. Delivering sends at once, whereas
    // cancelling above had to be confirmed first.
    ui().click(names::deliverPrefix + QString("o1"));
    EXPECT_EQ(updates_.at(1).status, "delivered");
}

TEST_F(FounderScreens, ProductsListHiddenOnesAndDeleteAfterTheQuestion) {
    // The first product has no "active" entry and counts as active; the second sets it to false
    // and is listed with a mark instead of being left out.
    catalogue_ = {{{"id", "p1"}, {"name", "RP3160"}, {"price", 1499.5}, {"imageUrl", ""}},
                  {{"id", "p2"}, {"name", "Old"}, {"price", 100}, {"active", false}}};
    ui().show(new FounderProductsScreen(gateway(), {}, *container_));
    // The price is rounded to whole rupees and grouped: 1499.5 is shown as 1,500.
    EXPECT_EQ(ui().text(names::founderProductPrefix + QString("p1.price")), "₹1,500");
    EXPECT_EQ(ui().text(names::founderProductPrefix + QString("p2.price")), "₹100  · hidden");

    ui().click(names::founderProductPrefix + QString("p2") + names::deleteSuffix);
    ui().click("confirmDialog.cancel");
    EXPECT_TRUE(removed_.isEmpty());
    // Opening the screen has already read the catalogue, so the refresh is measured as one more
    // than the count at this point.
    const int readsBefore = catalogueReads_;
    ui().click(names::founderProductPrefix + QString("p2") + names::deleteSuffix);
    ui().click("confirmDialog.confirm");
    EXPECT_EQ(removed_, QStringList{"p2"});
    EXPECT_EQ(catalogueReads_, readsBefore + 1) << "the catalogue is refreshed after a removal";
}

TEST_F(FounderScreens, TheFormRefusesBadInputBeforeAnyUpload) {
    ui().show(new FounderProductsScreen(gateway(), {}, *container_));
    EXPECT_TRUE(ui().find(names::founderProductsEmpty)->isVisible());
    ui().click(names::founderProductsAdd);
    auto *form = ui().find<ProductForm>(names::productForm);
    ASSERT_TRUE(form);
    ui().find<AppTextField>(names::productFormName)->setText("RP3160");
    // The text is a valid number but a negative one, so the range is tested and not just the
    // parsing.
    ui().find<AppTextField>(names::productFormPrice)->setText("-5");
    ui().click(names::productFormSave);
    EXPECT_EQ(ui().snackText(), "Enter a name and a valid price");
    ui().find<AppTextField>(names::productFormPrice)->setText("1499");
    // The first message is cleared, so the next check cannot read it by mistake.
    SnackBarHost::of(&ui().window())->clear();
    ui().click(names::productFormSave);
    EXPECT_EQ(ui().snackText(), "Add at least one photo");
    // Both refusals came before the gateway was called, and the form is not left in its saving
    // state, so the user can correct it and try again.
    EXPECT_EQ(writes_, 0);
    EXPECT_FALSE(form->isSaving());
}

// "Buy a Printer" in the UAE with ZERBANO_SALES_WHATSAPP set to `salesNumber` (unset when null):
// the links it opened and the snack it showed.
struct ChatEntry {
    QStringList opened;
    QString snack;
};

// The variable and the link opener belong to the whole process, so both are put back before
// returning and later tests are not affected.
ChatEntry buyAPrinterInTheUae(const char *salesNumber) {
    const QByteArray before = qgetenv("ZERBANO_SALES_WHATSAPP");
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right one of the two.
    const bool hadBefore = qEnvironmentVariableIsSet("ZERBANO_SALES_WHATSAPP");
    if (salesNumber)
        qputenv("ZERBANO_SALES_WHATSAPP", salesNumber);
    else
        qunsetenv("ZERBANO_SALES_WHATSAPP");
    testing_support::LocalBoxes boxes;
    // The country has to be stored before the entry is opened, since it is what makes this a UAE
    // restaurant.
    testing_support::runTask(DatabaseService::settingsBox().put(
        box::Key("restaurant_settings"), RestaurantSettings{.restaurantName = "Spice", .country = "AE"}));
    state::ProviderContainer container;
    ChatEntry entry;
    // The opener records the link instead of starting a browser, and returns true to report
    // success. It refers to the local entry, so it has to be removed before the function returns.
    platform::setExternalLinkOpener([&entry](const QString &link) {
        entry.opened << link;
        return true;
    });
    ScreenHarness ui;
    // A plain widget is enough as the starting point; it gives the entry a window in which a snack
    // can appear.
    auto *from = ui.show(new QWidget);
    openPrinterStore(from, container);
    ui.settle();
    entry.snack = ui.snackText();
    platform::setExternalLinkOpener({});
    if (hadBefore)
        qputenv("ZERBANO_SALES_WHATSAPP", before);
    else
        qunsetenv("ZERBANO_SALES_WHATSAPP");
    return entry;
}

TEST(PrinterStoreEntryScreen, TheUaeOpensTheSalesChatNotTheShop) {
    const ChatEntry entry = buyAPrinterInTheUae(" +971 50 123 4567 ");
    ASSERT_EQ(entry.opened.size(), 1);
    const QUrl link(entry.opened[0]);
    // The plus sign and all the spaces are removed: " +971 50 123 4567 " becomes 971501234567 in
    // the path.
    EXPECT_EQ(link.path(), "/971501234567");
    // The raw link is searched, because the spaces of the message must be sent encoded as %20.
    EXPECT_TRUE(entry.opened[0].contains("order%20a%20thermal%20printer")) << entry.opened[0].toStdString();
    EXPECT_TRUE(entry.snack.isEmpty());
}

TEST(PrinterStoreEntryScreen, WithoutASalesNumberTheUaeIsToldChatIsNotSetUp) {
    // Unset, empty and blank all count as no number. The cast gives the null the same type as the
    // two strings, without which the list's type could not be deduced.
    for (const char *unset : {static_cast<const char *>(nullptr), "", "   "}) {
        const ChatEntry entry = buyAPrinterInTheUae(unset);
        EXPECT_TRUE(entry.opened.isEmpty()) << "no chat with a made-up number";
        EXPECT_EQ(entry.snack, kPrinterChatNotSetUp);
    }
}

}  // namespace

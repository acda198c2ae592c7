// The stock screens headless: what each shows and what its main buttons do.
#include "features/inventory/inventory_cloud.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/inventory_requests_screen.h"
#include "features/inventory/inventory_screen.h"
#include "features/inventory/item_form_sheet.h"
#include "features/inventory/item_history_screen.h"
#include "features/inventory/qty_sheet.h"
#include "features/inventory/stock_request_screen.h"

#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "platform/share_sheet.h"
#include "support/loopback_printer.h"
#include "support/pdf_reader.h"
#include "support/recording_share_sheet.h"
#include "tests/features/inventory/stock_records.h"
#include "tests/features/settings/page_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <stdexcept>

using namespace features::inventory;
using namespace stock_testing;

namespace {

// Runs the stock screens on stored items, with the request list and the cloud calls replaced. What
// a screen sends or answers is recorded in the members below, and the cloud's reply is whatever
// the test has set there.
class StockScreens : public settings_test::PageFixture {
protected:
    // Writes straight to the box, which records no movement. Tests call it before begin(); one
    // that changes stock under an open screen must also reload the items provider.
    void stockUp(const std::vector<InventoryItem> &items) {
        for (const InventoryItem &i : items) testing_support::runTask(DatabaseService::inventoryBox().put(i.id, i));
    }
    void begin(InventoryRequests requests = {}, std::vector<state::Override> more = {}) {
        // The list is captured by value because the provider may be read after begin() has
        // returned. It is a fixed list: answering a request does not change its status here, so
        // its card stays as it was.
        more.push_back(inventoryRequestsProvider.overrideWith(
            [requests](state::Ref &) { return state::Stream<InventoryRequests>::value(requests); }));
        // Both calls reach the fixture through this and read the answer when they run, so a test
        // can change sendAnswer or claimAnswer after begin().
        more.push_back(inventoryCloudProvider.overrideWithValue(InventoryCloud{
            [this](std::vector<InventoryRequest> sent) -> QCoro::Task<RequestsSent> {
                // Assigned, not appended: the member holds the last batch alone, so its size tells
                // how many requests went in one call.
                submitted = sent;
                co_return sendAnswer;
            },
            [this](QString id, QString status) -> QCoro::Task<RequestClaim> {
                answered.push_back(id + QLatin1Char('=') + status);
                co_return claimAnswer;
            }}));
        start(RestaurantSettings{.restaurantName = "Spice"}, std::move(more));
    }
    // The assertion leaves this helper, not the calling test, which carries on after a missing
    // field is reported. The text is set in one go; tests about single keys send them to the field
    // instead.
    void type(const QString &fieldName, const QString &text) {
        auto *field = find<AppTextField>(fieldName);
        ASSERT_TRUE(field) << fieldName.toStdString();
        field->setText(text);
        settle();
    }
    // Reads the box and not the provider, so it tells what was really stored. The result is
    // dereferenced unchecked, so the id must be one that was stocked.
    double quantityOf(const QString &id) { return DatabaseService::inventoryBox().get(id, nullptr)->quantity; }

    std::vector<InventoryRequest> submitted;
    // Success is the default for both answers; a test that needs a refusal sets it before the
    // click.
    RequestsSent sendAnswer = RequestsSent::written;
    std::vector<QString> answered;
    RequestClaim claimAnswer = RequestClaim::taken;
};

TEST_F(StockScreens, InventoryWithoutItemsShowsTheEmptyStateAndReportsRefuse) {
    begin();
    show(new InventoryScreen(*container_));
    EXPECT_TRUE(find<QWidget>("inventory.empty")->isVisible());
    EXPECT_FALSE(find<QWidget>("inventory.chips")->isVisible());
    EXPECT_FALSE(find<QWidget>("inventory.badge")->isVisible());
    // The refusal is for the empty list, not for a printer, so the list is checked first.
    click("inventory.print");
    EXPECT_EQ(snackText(), QStringLiteral("No inventory items yet"));
}

TEST_F(StockScreens, InventoryTilesBadgeAndStockReportShare) {
    // Tomato is under its alert level of 5, onion has none. The stock value is 2.5 × 40 + 10 × 30
    // = 400, and the badge counts the two pending requests without the fulfilled one.
    stockUp({stock("tomato", 2.5, 40, 5), stock("onion", 10, 30)});
    begin({request("r1", "tomato", 2, "pending"), request("r2", "tomato", 2, "pending"), request("r3", "tomato", 2, "fulfilled")});
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    auto *screen = show(new InventoryScreen(*container_));
    EXPECT_TRUE(find<QWidget>("inventory.tile.tomato"));
    EXPECT_TRUE(find<QWidget>("inventory.tile.onion.add"));
    EXPECT_EQ(find<QLabel>("inventory.badge")->text(), QStringLiteral("2"));
    EXPECT_EQ(find<QLabel>("inventory.stockValue")->text(), QStringLiteral("₹400"));
    EXPECT_EQ(screen->view().tiles.size(), 2u);
    // Tomato is the second tile although it was stored first; onion, with no alert level, could
    // not be the low one.
    EXPECT_TRUE(screen->view().tiles[1].low);
    click("inventory.share");
    settle();
    // The share sheet is global, so it is put back before the checks, where a failed assertion
    // would leave the test early. The local pointer keeps the recording readable.
    platform::setShareSheet(nullptr);
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_TRUE(QFileInfo(sheet->shared[0].path).fileName().startsWith(QStringLiteral("stock_report_")));
    // The shared file is still needed here; it is removed once its text has been read.
    const QString text = testing_support::readPdfFile(sheet->shared[0].path).text;
    EXPECT_TRUE(text.contains(QStringLiteral("STOCK REPORT")));
    EXPECT_TRUE(text.contains(QStringLiteral("! tomato 2.5kg")));
    QFile::remove(sheet->shared[0].path);
}

TEST_F(StockScreens, QuantitySheetRefusesABadQuantityAndStoresAGoodOne) {
    stockUp({stock("tomato", 5, 40)});
    begin();
    // With true the sheet adds to the stock: 5 + 10 = 15 at the end.
    show(new InventoryScreen(*container_))->openQuantitySheet(stock("tomato", 5, 40), true);
    settle();
    type("qtySheet.quantity", "1.2.3");
    // A refused save must leave both the stock and the sheet as they are, since the next lines
    // type into the same fields.
    click("qtySheet.save");
    EXPECT_EQ(snackText(), QStringLiteral("Enter a valid quantity"));
    EXPECT_DOUBLE_EQ(quantityOf("tomato"), 5);
    type("qtySheet.quantity", "10");
    type("qtySheet.rate", "50");
    EXPECT_TRUE(find<QWidget>("qtySheet.preview")->isVisible());
    click("qtySheet.save");
    settle();
    EXPECT_DOUBLE_EQ(quantityOf("tomato"), 15);
    EXPECT_EQ(find<QWidget>("qtySheet"), nullptr) << "closed after the store";
}

TEST_F(StockScreens, ItemFormAddsAnItemAndWantsAName) {
    begin();
    show(new InventoryScreen(*container_))->openItemForm(std::nullopt);
    settle();
    // Saved with the name still empty: the form refuses and stays open to be filled in.
    click("itemForm.save");
    EXPECT_EQ(snackText(), QStringLiteral("Enter a name"));
    type("itemForm.name", "Tomato");
    type("itemForm.quantity", "5");
    type("itemForm.rate", "40");
    click("itemForm.save");
    settle();
    ASSERT_EQ(container_->read(inventoryItemsProvider).size(), 1u);
    EXPECT_EQ(container_->read(inventoryItemsProvider)[0]->category, QStringLiteral("Vegetables"));
    // The opening quantity of 5 is itself recorded as a movement, so the new item's history starts
    // with one entry.
    EXPECT_EQ(InventoryRepository().getItemMovements(container_->read(inventoryItemsProvider)[0]->id).size(), 1u);
}

TEST_F(StockScreens, ANewCategoryIsTypedInCapitalsAddedByEnterAndFilesTheItem) {
    begin();
    show(new InventoryScreen(*container_))->openItemForm(std::nullopt);
    settle();
    click("itemForm.newCategory");
    settle();
    auto *name = find<AppTextField>("newCategoryDialog.name");
    ASSERT_TRUE(name);
    // Keys go to the inner line edit one at a time, and the capitals appear while typing. The
    // outer spaces stay in the field and are dropped when Enter adds the category, so "Sea Food"
    // is what the settings hold.
    QTest::keyClicks(name->field(), QStringLiteral(" sea food "));
    EXPECT_EQ(name->text(), QStringLiteral(" Sea Food "));
    QTest::keyClick(name->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(find<QWidget>("newCategoryDialog"), nullptr);
    EXPECT_EQ(settings()->customInventoryCategories, QStringList{QStringLiteral("Sea Food")});
    // A chip's object name ends in its category. The new one is already checked, so the item is
    // filed there without another tap.
    auto *chip = find<QPushButton>("itemForm.categories.Sea Food");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->isChecked());
    type("itemForm.name", "Prawns");
    click("itemForm.save");
    settle();
    ASSERT_EQ(container_->read(inventoryItemsProvider).size(), 1u);
    EXPECT_EQ(container_->read(inventoryItemsProvider)[0]->category, QStringLiteral("Sea Food"));
}

TEST_F(StockScreens, ItemFormChipsStayWhileTheSettingsChangeAroundThem) {
    begin();
    show(new InventoryScreen(*container_))->openItemForm(std::nullopt);
    settle();
    // A QPointer turns null when its button is deleted, so the later check catches a rebuilt row,
    // where a plain pointer would dangle.
    QPointer<QPushButton> dairy = find<QPushButton>("itemForm.categories.Dairy");
    ASSERT_TRUE(dairy);
    dairy->click();
    settle();
    type("itemForm.name", "Paneer");
    // Focus is lost when a widget is destroyed, so it is one more sign that the chip was kept and
    // not replaced by a copy.
    dairy->setFocus();
    // A setting that leaves the list alone, then a category added: the chip in hand stays as it is.
    testing_support::runTask(notifier().setSwitch(&RestaurantSettings::quickBill, true));
    settle();
    testing_support::runTask(notifier().addInventoryCategory(QStringLiteral("Sea Food")));
    settle();
    ASSERT_TRUE(dairy);
    EXPECT_EQ(find<QPushButton>("itemForm.categories.Dairy"), dairy.data());
    EXPECT_TRUE(dairy->isChecked());
    EXPECT_EQ(window().focusWidget(), dairy.data());
    ASSERT_TRUE(find<QPushButton>("itemForm.categories.Sea Food"));
    EXPECT_EQ(find<AppTextField>("itemForm.name")->text(), QStringLiteral("Paneer"));
    // "New" still closes the row.
    QList<QPushButton *> chips = find<QWidget>("itemForm.categories")->findChildren<QPushButton *>();
    // Sorted by row, then from left to right, because findChildren follows the order of the
    // children and not their place on the screen. The chip added late must still stand before
    // "New".
    std::sort(chips.begin(), chips.end(), [](QPushButton *a, QPushButton *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_EQ(chips.back()->objectName(), QStringLiteral("itemForm.newCategory"));
}

// A share sheet that cannot share: the screens say so instead of failing quietly.
class RefusingShareSheet : public platform::ShareSheet {
public:
    QCoro::Task<> shareFile(QString, QString, QString, QString) override {
        throw std::runtime_error("no app to share with");
        // Not reached, but it makes the function a coroutine: the exception is then kept in the
        // task and rethrown to whoever awaits it, not thrown at the call.
        co_return;
    }
    QCoro::Task<> shareText(QString, QString) override { co_return; }
};

TEST_F(StockScreens, AReportOrListThatCannotBeSharedSaysWhy) {
    stockUp({stock("tomato", 3, 40)});
    begin({request("r1", "tomato", 2, "pending")});
    platform::setShareSheet(std::make_shared<RefusingShareSheet>());
    show(new InventoryScreen(*container_));
    click("inventory.share");
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("Could not create PDF"));
    // Both screens give the same text, so the first message gets time to go before the second
    // screen is tried.
    clock_->advance(5'000);
    settle();
    show(new InventoryRequestsScreen(*container_));
    click("stockRequests.share");
    settle();
    platform::setShareSheet(nullptr);
    EXPECT_EQ(snackText(), QStringLiteral("Could not create PDF"));
}

TEST_F(StockScreens, HistoryOfAMissingItem) {
    begin();
    // No item has this id, so there is nothing to edit and the edit button stays hidden.
    show(new InventoryItemHistoryScreen(QStringLiteral("gone"), {}, *container_));
    EXPECT_TRUE(find<QWidget>("itemHistory.notFound"));
    EXPECT_FALSE(find<QWidget>("itemHistory.edit")->isVisible());
}

TEST_F(StockScreens, RequestsFulfilThroughTheClaimAndPrintNeedsAPrinter) {
    stockUp({stock("tomato", 3, 40)});
    begin({request("r1", "tomato", 2, "pending"), request("r2", "tomato", 2, "rejected")});
    show(new InventoryRequestsScreen(*container_));
    EXPECT_TRUE(find<QWidget>("stockRequests.card.r1.fulfil"));
    EXPECT_FALSE(find<QWidget>("stockRequests.card.r2.fulfil"));
    click("stockRequests.card.r1.fulfil");
    settle();
    // The claim carries the request's id and new status, and the granted claim lets the stock go
    // from 3 to 1.
    EXPECT_EQ(answered, (std::vector<QString>{"r1=fulfilled"}));
    EXPECT_DOUBLE_EQ(quantityOf("tomato"), 1);
    EXPECT_EQ(snackText(), QStringLiteral("Fulfilled — stock updated"));

    // The fixed list still shows r1 as pending, so it can be tapped again as if another device had
    // been faster. Taking stock out regardless of the claim would leave -1.
    claimAnswer = RequestClaim::refused;
    click("stockRequests.card.r1.fulfil");
    settle();
    EXPECT_DOUBLE_EQ(quantityOf("tomato"), 1) << "answered on another device: nothing more leaves";
    // The earlier message may still be showing, so the clock moves on before the new one is read.
    clock_->advance(5'000);
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("Already answered on another device."));
    clock_->advance(5'000);
    settle();
    click("stockRequests.print");
    EXPECT_EQ(snackText(), QStringLiteral("Printer not connected"));
}

TEST_F(StockScreens, KitchenRequestSendsOneBatchAndStaysOpenWhenNotSent) {
    stockUp({stock("tomato", 3, 40), stock("onion", 1, 30, 2)});
    begin();
    show(new StockRequestScreen(*container_));
    auto *send = find<AppButton>("requestStock.send");
    // Nothing is entered yet, so there is nothing to send.
    EXPECT_FALSE(send->isEnabled());
    find<QLineEdit>("requestStock.qty.tomato")->setText(QStringLiteral("2"));
    find<QLineEdit>("requestStock.qty.onion")->setText(QStringLiteral("1.5"));
    settle();
    EXPECT_TRUE(send->isEnabled());
    EXPECT_TRUE(send->text().contains(QStringLiteral("Send request (2)")) || send->isLoading());
    // Set after the quantities are in; the replaced cloud call reads it at the moment of sending.
    sendAnswer = RequestsSent::noScope;
    click("requestStock.send");
    settle();
    // Two requests in the last batch mean that both items went in one call.
    EXPECT_EQ(submitted.size(), 2u);
    EXPECT_TRUE(find<QWidget>("requestStock")) << "kept open with its quantities";
    EXPECT_EQ(find<QLineEdit>("requestStock.qty.onion")->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Not sent")));
}

// The kitchen's narrow quantity field answers in the snack bar: a minus sign is refused and says
// why, a quantity past its bound is said and not sent.
TEST_F(StockScreens, KitchenQuantitiesSayWhyAKeyOrAFigureIsRefused) {
    stockUp({stock("tomato", 3, 40)});
    begin();
    show(new StockRequestScreen(*container_));
    auto *tomato = find<QLineEdit>("requestStock.qty.tomato");
    ASSERT_TRUE(tomato);
    tomato->setFocus();
    // Sent as a key press so that the field itself can refuse it: the text stays empty and the
    // reason goes to the snack bar.
    QTest::keyClicks(tomato, QStringLiteral("-"));
    settle();
    EXPECT_EQ(tomato->text(), QString());
    EXPECT_EQ(snackText(), QStringLiteral("No minus sign: enter a number of 0 or more"));
    clock_->advance(5'000);
    settle();
    // The first five keys make 20000, which is allowed; the sixth takes the figure past the bound
    // of 100000. The disabled button shows that the earlier figure was taken out and not kept for
    // sending.
    QTest::keyClicks(tomato, QStringLiteral("200000"));
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("Quantity can be at most 1,00,000"));
    EXPECT_FALSE(find<AppButton>("requestStock.send")->isEnabled()) << "nothing to send";
}

// Stock moves and a new item arrives while the kitchen types a quantity: the field keeps its
// focus and every key, and its row shows the new stock.
TEST_F(StockScreens, AQuantityBeingTypedSurvivesTheStockListChanging) {
    stockUp({stock("tomato", 3, 40), stock("onion", 1, 30, 2)});
    begin();
    show(new StockRequestScreen(*container_));
    auto *tomato = find<QLineEdit>("requestStock.qty.tomato");
    ASSERT_TRUE(tomato);
    tomato->setFocus();
    settle();
    const QString typed = QStringLiteral("2.5");
    for (int i = 0; i < typed.size(); ++i) {
        // The stock changes after the "2" and before the point, so the field holds a half-typed
        // number when the list is rebuilt.
        if (i == 1) {
            stockUp({stock("tomato", 7, 40), stock("garlic", 2, 90)});
            // The box was written directly, so the provider is told to read it again and pass the
            // change to the screen.
            container_->notifier(inventoryItemsProvider).reload();
        }
        settle();
        // Compares addresses before the key is sent, so a replaced field fails the test here and
        // is not typed into.
        ASSERT_EQ(QApplication::focusWidget(), tomato) << "the field lost its focus before key " << i;
        QTest::keyClick(tomato, typed[i].toLatin1());
    }
    settle();
    EXPECT_EQ(find<QLineEdit>("requestStock.qty.tomato"), tomato);
    EXPECT_EQ(tomato->text(), typed);
    EXPECT_TRUE(find<QLineEdit>("requestStock.qty.garlic")) << "the new item has its row";
    QStringList shown;
    // Looks through the labels beside the field, so the new stock of 7 must be in this same row.
    for (QLabel *label : tomato->parentWidget()->findChildren<QLabel *>()) shown << label->text();
    EXPECT_TRUE(shown.join('|').contains(QStringLiteral("In stock: 7"))) << shown.join('|').toStdString();
}

TEST_F(StockScreens, PrintListReachesTheReceiptPrinterAsTheSummedSlip) {
    testing_support::LoopbackPrinter paper;
    begin({request("r1", "tomato", 2, "pending"), request("r2", "tomato", 2, "pending"), request("r3", "tomato", 2, "fulfilled")});
    // The printer has to be connected before the tap, or the screen would answer that none is.
    ASSERT_TRUE(testing_support::runTask(
        container_->notifier(printerServiceProvider).connectWifiPrinter(paper.host(), paper.port())));
    show(new InventoryRequestsScreen(*container_));
    click("stockRequests.print");
    // Printing runs on the test's clock: up to 80 steps of 100 ms, 8 seconds in all, ending early
    // once a job has finished.
    for (int i = 0; i < 80 && paper.finished() == 0; ++i) {
        clock_->advance(100);
        settle();
    }
    ASSERT_GT(paper.connections(), 0);
    const QByteArray slip = paper.jobs().back();
    // The slip is searched as raw bytes, since these are what the printer received.
    EXPECT_TRUE(slip.contains("tomato")) << slip.toStdString();
    EXPECT_TRUE(slip.contains("4 kg")) << "2 + 2 of the two pending requests";
}

}  // namespace

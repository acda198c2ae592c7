// The printer sheet, the menu and stock view and the summary driven headless, and the ticket's
// print button on a loopback network printer.
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_container.h"
#include "core/widgets/dialogs.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/widgets/kitchen_menu_view.h"
#include "features/kitchen/widgets/kitchen_order_ticket.h"
#include "features/kitchen/widgets/kitchen_printer_sheet.h"
#include "features/kitchen/widgets/kitchen_summary_view.h"
#include "features/menu/menu_providers.h"
#include "platform/network_printer_link.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"
#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace features::kitchen;

namespace {

// Members are destroyed in reverse order, so the container goes first, while the clock and boxes
// it was built under are still there. Widgets made inside a test body take the container by
// reference and die before the fixture does, so they never outlive it.
struct Views : ::testing::Test {
    ScopedManualClock clock;
    testing_support::LocalBoxes boxes;
    // The printer service is replaced by one with a TCP link and three null links, which is what
    // lets a test print to a loopback socket without any other transport. The other providers keep
    // their normal builders.
    std::unique_ptr<state::ProviderContainer> container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override>{printerServiceProvider.overrideWith([](state::Ref &) {
            return std::make_unique<PrinterServiceNotifier>(
                PrinterLinks{std::make_shared<TcpPrinterLink>(), nullptr, nullptr, nullptr}, false);
        })});

    // Collects label texts first and push button texts after them, so the list does not follow the
    // order on screen. The search goes through nested children and includes hidden widgets. A
    // QToolButton is not a QPushButton, so the ticket's print button never appears here.
    QStringList texts(QWidget *root) {
        QStringList all;
        for (QLabel *l : root->findChildren<QLabel *>()) all << l->text();
        for (QPushButton *b : root->findChildren<QPushButton *>()) all << b->text();
        return all;
    }
};

}  // namespace

TEST_F(Views, PrinterSheetOffersScanAndShowsTheServiceState) {
    KitchenPrinterSheet sheet(*container);
    testing_support::drainEvents();
    EXPECT_TRUE(texts(&sheet).contains(QStringLiteral("Not connected")));
    EXPECT_TRUE(texts(&sheet).contains(QStringLiteral("OFFLINE")));
    auto *test = sheet.findChild<QPushButton *>(names::printerTest);
    // The button may be missing or hidden. isHidden() is used because the sheet is never shown:
    // isVisible() would be false for its children whatever the sheet had decided.
    EXPECT_TRUE(!test || test->isHidden()) << "no test page without a printer";
    auto *scan = sheet.findChild<QPushButton *>(names::printerScan);
    ASSERT_TRUE(scan);
    QTest::mouseClick(scan, Qt::LeftButton);
    testing_support::drainEvents();
    // This platform has no Bluetooth LE in tests: the service's error reaches the banner.
    const PrinterState &state = container->read(printerServiceProvider);
    if (state.errorMessage) {
        QStringList shown = texts(&sheet);
        EXPECT_TRUE(
            std::any_of(shown.begin(), shown.end(), [&](const QString &t) { return t.contains(*state.errorMessage); }));
    }
}

TEST_F(Views, TheTicketsPrintButtonPrintsOnALoopbackPrinter) {
    testing_support::LoopbackPrinter paper;
    auto &printer = container->notifier(printerServiceProvider);
    ASSERT_TRUE(testing_support::runTask(printer.connectWifiPrinter(paper.host(), paper.port())));
    // Connecting may already have opened a connection, so the print is recognised by growth over
    // this count and not by an absolute number.
    const int before = paper.connections();
    WaiterOrder order;
    order.id = QStringLiteral("o1");
    order.tableNumber = 4;
    order.items.resize(1);
    order.items[0].name = QStringLiteral("Dal");
    KitchenOrderTicket ticket(order, *container);
    auto *print = ticket.findChild<QToolButton *>(names::ticketPrint);
    ASSERT_TRUE(print);
    QTest::mouseClick(print, Qt::LeftButton);
    // Waits at most 50 steps of 100 ms, 5 s of manual time, and stops as soon as a new connection
    // is counted. Events are drained after each advance so that socket and timer work can run.
    for (int i = 0; i < 50 && paper.connections() == before; ++i) {
        clock->advance(100);
        testing_support::drainEvents();
    }
    // A connection can be counted before its bytes have arrived, so another 3 s of manual time
    // pass before the job is measured.
    for (int i = 0; i < 30; ++i) {
        clock->advance(100);
        testing_support::drainEvents();
    }
    // This has to be an ASSERT: it ends the test before back() is called when no print connection
    // was made.
    ASSERT_GT(paper.connections(), before);
    EXPECT_GT(paper.jobs().back().size(), 100) << "the kitchen ticket's bytes reached the printer";
}

TEST_F(Views, ARebuiltTicketShowsOnlyItsNewProgress) {
    WaiterOrder order;
    order.id = QStringLiteral("o2");
    order.tableNumber = 1;
    order.status = OrderStatus::preparing;
    order.items.resize(2);
    order.items[0].name = QStringLiteral("Dal");
    order.items[1].name = QStringLiteral("Roti");
    KitchenOrderTicket ticket(order, *container);
    // Neither of the two lines is done, so progress is 0 of 2. Marking one done below makes it 1
    // of 2, or 50%.
    ASSERT_TRUE(texts(&ticket).contains(QStringLiteral("0%")));
    order.items[0].isDone = true;
    ticket.setOrder(order);
    testing_support::drainEvents();
    // The progress row sits in a nested layout: its old labels must go with the rebuild.
    const QStringList shown = texts(&ticket);
    EXPECT_TRUE(shown.contains(QStringLiteral("50%"))) << shown.join(QLatin1Char('|')).toStdString();
    // The list is matched by whole strings. In a joined text "50%" would itself contain "0%" and
    // this check could not tell old from new.
    EXPECT_FALSE(shown.contains(QStringLiteral("0%"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown.count(QStringLiteral("Cooking progress")), 1);
}

TEST_F(Views, MenuViewStepsAndTheStockDialogSave) {
    MenuItem dal;
    dal.id = QStringLiteral("dal");
    dal.name = QStringLiteral("Dal");
    dal.stock = 3;
    // The dish is stored with stock 3 before the view is built, so the plus button has a row to
    // act on and one click must write 4.
    testing_support::runTask(container->notifier(features::menu::menuItemsProvider).update(dal));
    KitchenMenuView view(*container);
    testing_support::drainEvents();
    auto *plus = view.findChild<QPushButton *>(names::menuPlus);
    ASSERT_TRUE(plus);
    QTest::mouseClick(plus, Qt::LeftButton);
    testing_support::drainEvents();
    EXPECT_EQ(container->read(features::menu::menuItemsProvider).front().stock, 4);

    view.resize(800, 600);
    view.show();
    DialogRoute *dialog = view.editStock(container->read(features::menu::menuItemsProvider).front());
    ASSERT_TRUE(dialog);
    auto *field = dialog->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("000"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(names::stockSave), Qt::LeftButton);
    // The save is given 1.5 s of manual time in five steps, with events drained after each, before
    // the stock is read back.
    for (int i = 0; i < 5; ++i) {
        clock->advance(300);
        testing_support::drainEvents();
    }
    EXPECT_EQ(container->read(features::menu::menuItemsProvider).front().stock, 0) << "000 stores 0: out of stock";
}

TEST_F(Views, SummaryShowsTheFiguresOrAllCaughtUp) {
    KitchenSummaryView view;
    // This view reads no container: it draws what setOrders hands it. The same instance goes from
    // an empty list to one order, so the second call must replace the empty message with figures.
    view.setOrders({});
    EXPECT_TRUE(texts(&view).join("|").contains(QStringLiteral("All caught up!")));
    WaiterOrder order;
    order.status = OrderStatus::placed;
    order.tableNumber = 5;
    order.items.resize(1);
    order.items[0].name = QStringLiteral("Dal");
    order.items[0].quantity = 4;
    view.setOrders({order});
    const QString shown = texts(&view).join("|");
    EXPECT_TRUE(shown.contains(QString::fromUtf8("4×"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("BATCH COOKING SUMMARY")));
}

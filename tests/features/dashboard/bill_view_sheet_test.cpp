// The bill view sheet headless: what it shows and the reprint reaching a loopback TCP printer.
#include "features/dashboard/bill_view_sheet.h"
#include "features/dashboard/object_names.h"

#include "core/database/repositories/bill_repository.h"
#include "core/printer/esc_pos_generator.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/widgets/app_button.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/settings_notifier.h"
#include "platform/network_printer_link.h"
#include "support/engine_world.h"
#include "support/fake_printer_links.h"
#include "support/loopback_printer.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using namespace features::dashboard;
namespace names = features::dashboard::bill_view_names;
using testing_support::drainEvents;
using testing_support::LoopbackPrinter;
using testing_support::runTask;

// Signs the owner in to a fixture restaurant and shows a real window for the sheet to open over.
// The members are destroyed in reverse order, so the window and any sheet in it go before the
// restaurant whose container they use.
class BillViewSheetTest : public ::testing::Test {
protected:
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    FixtureRestaurant restaurant{QStringLiteral("IN")};
    QMainWindow window;
    SnackBarHost *snacks = nullptr;
    // Stays empty until the task that shows the sheet has finished.
    std::optional<bool> closed;

    BillViewSheetTest() {
        // The cool-off is reset through a static call, so it outlives a single notifier; a failed
        // connection in one test could otherwise hold up the next.
        PrinterServiceNotifier::resetCoolOffForTests();
        // The override is passed in at sign-in, before anything reads the printer provider. Only
        // the TCP link is real and the other three are null, so these tests can print over the
        // network only.
        restaurant.signIn(restaurant.ownerSession(), {printerServiceProvider.overrideWith([](state::Ref &) {
                              return std::make_unique<PrinterServiceNotifier>(
                                  PrinterLinks{std::make_shared<TcpPrinterLink>(), nullptr, nullptr, nullptr}, false);
                          })});
        snacks = new SnackBarHost(&window);
        window.setCentralWidget(new QWidget);
        window.resize(1366, 768);
        window.show();
    }
    PrinterServiceNotifier &printer() { return restaurant.container().notifier(printerServiceProvider); }
    BillViewSheet *open(const Bill &bill) {
        // The sheet's task is moved into the coroutine as a parameter, so it lives in the frame
        // and not in the temporary lambda. The outer task is dropped, yet QCoro lets the coroutine
        // run on until the sheet closes.
        [](BillViewSheetTest *t, QCoro::Task<> showing) -> QCoro::Task<> {
            co_await std::move(showing);
            t->closed = true;
        }(this, showBillViewSheet(window.centralWidget(), restaurant.container(), bill));
        // The sheet is looked up only after pending events have run. The result is null when no
        // sheet appeared.
        drainEvents();
        return window.findChild<BillViewSheet *>(names::sheet);
    }
    // Lets the print reach the printer: real sockets, the fixture's clock moved in small steps.
    void settle(const std::function<bool()> &done) {
        // Gives up after 3000 rounds, which is 15 s on the fixture's clock, and does so silently;
        // the caller has to assert the outcome itself.
        for (int i = 0; i < 3000 && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Worker threads run in real time, so the loop waits up to 20 ms for them before
            // moving the simulated clock on.
            if (QThreadPool::globalInstance()->activeThreadCount() > 0) QThreadPool::globalInstance()->waitForDone(20);
            restaurant.clock().advance(5);
        }
    }
    QString snackText() const { return snacks->bar()->textLabel()->text(); }
};

TEST_F(BillViewSheetTest, ReprintReachesTheLoopbackPrinterAsTheReprintBytes) {
    LoopbackPrinter loopback;
    ASSERT_TRUE(drive(printer().connectWifiPrinter(loopback.host(), loopback.port()), restaurant.clock()));
    spin();
    // Jobs are counted from here, so anything sent while connecting does not matter.
    const int before = loopback.jobs().size();
    const Bill bill = restaurant.bills().back();
    BillViewSheet *sheet = open(bill);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>(names::number)->text(), bill.billNumber);
    EXPECT_EQ(sheet->findChild<QLabel *>(names::badge)->text(),
              QStringLiteral("PAID BY ") + bill.paymentMethod.toUpper());
    auto *reprint = sheet->findChild<AppButton *>(names::reprint);
    ASSERT_NE(reprint, nullptr);
    reprint->click();
    // Checked before any event runs: the click itself must set the printing state, or a quick
    // second press would slip through.
    EXPECT_TRUE(sheet->isPrinting());
    EXPECT_FALSE(reprint->isEnabled());  // a second press sends nothing
    reprint->click();
    settle([&] { return !sheet->isPrinting(); });
    spin();
    // Two clicks, exactly one new job.
    ASSERT_EQ(loopback.jobs().size(), before + 1);
    BillPrintOptions options;
    options.reprint = true;
    const QByteArray expected =
        runTask(EscPosGenerator::billForPrint(bill, *restaurant.container().read(settingsProvider), options));
    EXPECT_EQ(loopback.jobs().back(), expected);
    // Default options must give different bytes. Otherwise the comparison above would also pass
    // for an ordinary print.
    BillPrintOptions original;
    EXPECT_NE(expected,
              runTask(EscPosGenerator::billForPrint(bill, *restaurant.container().read(settingsProvider), original)));
    EXPECT_FALSE(loopback.jobs().back().startsWith(QByteArray::fromHex("1b7000")));  // no drawer pulse
    EXPECT_EQ(snackText(), bill.billNumber + QStringLiteral(" reprinted"));
    EXPECT_TRUE(reprint->isEnabled());
    // The bill itself is unchanged.
    EXPECT_EQ(*BillRepository().getById(bill.id), bill);
}

TEST_F(BillViewSheetTest, NoPrinterMeansAMessageAndNothingSent) {
    BillViewSheet *sheet = open(restaurant.bills().front());
    sheet->findChild<AppButton *>(names::reprint)->click();
    // No socket is involved without a printer, so draining events is enough and the clock can
    // stand still.
    drainEvents();
    EXPECT_FALSE(sheet->isPrinting());
    EXPECT_EQ(snackText(), QStringLiteral("Connect a printer first — Settings → Printer."));
}

TEST_F(BillViewSheetTest, AVoidedBillShowsTheBannerAndNoReprint) {
    // A copy, so voiding it leaves the fixture's own bill as it was.
    Bill bill = restaurant.bills().front();
    bill.isCancelled = true;
    bill.cancelReason = QStringLiteral("Wrong order");
    BillViewSheet *sheet = open(bill);
    EXPECT_EQ(sheet->findChild<QLabel *>(names::voided)->text(), QStringLiteral("VOIDED · Wrong order"));
    // The button is not created at all for a voided bill, not merely disabled.
    EXPECT_EQ(sheet->findChild<AppButton *>(names::reprint), nullptr);
    sheet->findChild<QAbstractButton *>(names::close)->click();
    drainEvents();
    // An unset value counts as not closed, so the check fails cleanly if the sheet's task never
    // ends.
    EXPECT_TRUE(closed.value_or(false));
}

}  // namespace

/*
 * Drives eight operations of PrinterServiceNotifier from call to outcome and checks the answer,
 * the status, the message and what reached the printer. A table holds each operation as a function
 * of a notifier, so the same list runs against a loopback printer, a refusing queue and a notifier
 * with no links at all. The fixture owns the manual clock, the local boxes, the fake queue and the
 * notifier. A test first connects its printers, then runs operations through drive with that
 * clock, and reads the state afterwards. Each connect opens a connection of its own, so the
 * expected counts include it.
 */
#include "core/database/repositories/settings_repository.h"
#include "core/printer/esc_pos_generator.h"
#include "core/printer/printer_service_notifier.h"
#include "core/printer/raster_output.h"
#include "platform/network_printer_link.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

using testing_support::LoopbackPrinter;

namespace {

using Op = std::function<QCoro::Task<bool>(PrinterServiceNotifier &)>;

// A print's answer as the table reads it beside the buzzer's yes or no.
QCoro::Task<bool> printed(QCoro::Task<utils::Result<>> print) {
    // The task is taken by value, so it lives in this coroutine's frame until its answer is in;
    // moving it hands it over to the await.
    co_return (co_await std::move(print)).ok();
}

WaiterOrder smallOrder() {
    WaiterOrder o;
    o.id = "WO-1";
    o.orderNumber = "A12";
    o.tableNumber = 4;
    WaiterOrderItem dal;
    dal.name = "Dal";
    o.items = {dal};
    return o;
}

// Sums and counts keep their defaults, because these tests look at the outcome of the print and
// not at its figures.
ZReportRequest shiftReport() {
    ZReportRequest r;
    r.settings = spiceRoute(80);
    r.session.cashierName = "Ravi";
    return r;
}

// One row of the table: what to run, the message a failed send must leave, and whether a notifier
// without a printer must end in error.
struct Case {
    const char *name;
    Op op;
    std::optional<QString> failedSendMessage;  // none: the message stays as it was
    // False for the notice, whose refusal has a wording and a status of its own; the table test
    // then checks just the false answer.
    bool refusalSetsError = true;
};

// Order counts here: the drawer check picks the Z report by index 1, so a new row belongs after
// it.
std::vector<Case> cases() {
    // The sticker operations capture this by value, since they run after the function has
    // returned.
    const QString link = "https://order.zerbano.com/o/r1/t/7";
    return {
        {"notice",
         [](PrinterServiceNotifier &s) { return printed(s.printKotNotice(smallOrder(), spiceRoute(), true)); },
         QString("Notice did not print — check the printer."), false},
        {"z report", [](PrinterServiceNotifier &s) { return printed(s.printZReport(shiftReport())); },
         QString("Z-Report did not print — check the printer.")},
        {"report ticket",
         [](PrinterServiceNotifier &s) {
             return printed(s.printReportTicket(spiceRoute(), "Today", {{"Rice", "12"}}, "Category report"));
         },
         QString("Report did not print — check the printer.")},
        {"stock request",
         [](PrinterServiceNotifier &s) {
             return printed(s.printStockRequest({{"Rice", "5 kg"}}, spiceRoute()));
         },
         std::nullopt},
        {"table sticker",
         [link](PrinterServiceNotifier &s) {
             return printed(s.printQrSticker(link, "Spice Route", 4, spiceRoute(), "Patio", 7));
         },
         std::nullopt},
        {"parcel sticker",
         [link](PrinterServiceNotifier &s) {
             return printed(s.printParcelQrSticker(link, "Spice Route", spiceRoute()));
         },
         std::nullopt},
        {"test page", [](PrinterServiceNotifier &s) { return printed(s.printTestPage(spiceRoute())); }, std::nullopt},
        {"buzzer", [](PrinterServiceNotifier &s) { return s.testBeep(); }, std::nullopt},
    };
}

class OtherTicketPrint : public ::testing::Test {
protected:
    ScopedManualClock clock;
    testing_support::LocalBoxes boxes;
    // Kept beside the notifier, which shares it, so a test can change the answer or read the jobs
    // seen.
    std::shared_ptr<FakeQueue> queue = std::make_shared<FakeQueue>();
    // Declared after the queue because members are built in this order and the initialiser passes
    // that pointer on. TCP is the real link, which is what lets it reach the loopback printers.
    std::shared_ptr<PrinterServiceNotifier> s = std::make_shared<PrinterServiceNotifier>(
        PrinterLinks{std::make_shared<TcpPrinterLink>(), std::make_shared<FakeClassicLink>(), nullptr, queue}, false);

    // The cool-off is reset by a static call, so it isn't tied to one notifier and has to be
    // cleared before each test.
    void SetUp() override { PrinterServiceNotifier::resetCoolOffForTests(); }
    bool run(const Op &op) { return drive(op(*s), clock.clock()); }
};

class FailingRenderer final : public raster::Renderer {
public:
    QCoro::Task<QImage> render(QImage) override {
        // The co_return below is never reached, but it makes the body a coroutine. The exception
        // is therefore kept in the task and comes out where the task is awaited, not at the call.
        throw std::runtime_error("renderer gone");
        co_return QImage();
    }
    QCoro::Task<QByteArray> readPixels(QImage) override { co_return QByteArray(); }
};

}  // namespace

TEST_F(OtherTicketPrint, EachOperationPrintsAndEndsInItsOwnStatus) {
    LoopbackPrinter printer;
    ASSERT_TRUE(drive(s->connectWifiPrinter("127.0.0.1", printer.port()), clock.clock()));
    for (const Case &c : cases()) {
        // Taken inside the loop, so the connect test and the earlier cases don't count: an
        // operation may open exactly one connection.
        const int before = printer.connections();
        EXPECT_TRUE(run(c.op)) << c.name;
        spin();
        EXPECT_EQ(printer.connections(), before + 1) << c.name;
        EXPECT_FALSE(printer.jobs().last().isEmpty()) << c.name;
        EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected) << c.name;
    }
    // The shift report opens the drawer first.
    ASSERT_TRUE(run(cases()[1].op));
    spin();
    // 1b40 resets the printer at the start of a ticket, so the pulse must stand ahead of the whole
    // ticket, not inside it.
    EXPECT_TRUE(printer.jobs().last().startsWith(EscPosGenerator::drawerPulse() + hex("1b40")));
}

TEST_F(OtherTicketPrint, FailedSendsAndRefusals) {
    ASSERT_TRUE(drive(s->connectUsbPrinter("Receipt"), clock.clock()));
    // The queue refuses only from here on, after the first connect has been checked.
    queue->answer = false;
    for (const Case &c : cases()) {
        // The case before has just failed to send, so its cool-off is cleared to let this one fail
        // for its own reason.
        PrinterServiceNotifier::resetCoolOffForTests();
        drive(s->connectUsbPrinter("Receipt"), clock.clock());  // clears the message
        EXPECT_FALSE(run(c.op)) << c.name;
        // A send that fails leaves the printer connected; the trouble shows in the message alone,
        // or not at all where the row holds none.
        EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected) << c.name;
        EXPECT_EQ(s->state().errorMessage, c.failedSendMessage) << c.name;
    }
    auto bare = std::make_shared<PrinterServiceNotifier>(PrinterLinks{}, false);
    for (const Case &c : cases()) {
        EXPECT_FALSE(drive(c.op(*bare), clock.clock())) << c.name;
        if (c.refusalSetsError) {
            EXPECT_EQ(bare->state().status, PrinterConnectionStatus::error) << c.name;
            EXPECT_EQ(bare->state().errorMessage, QString("Printer not connected")) << c.name;
        }
    }
}

// A ticket that can't be drawn never reaches the queue, and the status it ends in depends on the
// kind of ticket.
TEST_F(OtherTicketPrint, BuildErrorsSettleByTicket) {
    ASSERT_TRUE(drive(s->connectUsbPrinter("Receipt"), clock.clock()));
    FailingRenderer failing;
    raster::setRenderer(&failing);
    // The rupee sign forces a drawn ticket, which is what brings the failing renderer into play.
    const report_ticket::Rows rupee{{"Rice", QString::fromUtf8("₹12")}};
    EXPECT_FALSE(run([&](PrinterServiceNotifier &p) {
        return printed(p.printReportTicket(spiceRoute(), "Today", rupee, "Stock"));
    }));
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected);  // a report ticket never ends in error
    EXPECT_TRUE(s->state().errorMessage->startsWith("Print failed: "));
    EXPECT_FALSE(run([&](PrinterServiceNotifier &p) { return printed(p.printStockRequest(rupee, spiceRoute())); }));
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::error);
    // No rupee sign is needed here: the test page is drawn even when its text is plain.
    EXPECT_FALSE(run([&](PrinterServiceNotifier &p) { return printed(p.printTestPage(spiceRoute())); }));
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::error);
    EXPECT_TRUE(s->state().errorMessage->startsWith("Test print failed: "));
    // The renderer is shared by the whole program and held by pointer, so it is put back before
    // the local one goes out of scope. The checks above don't stop the test on failure, so this
    // line is still reached.
    raster::setRenderer(nullptr);
    EXPECT_TRUE(queue->jobsSeen().isEmpty());
}

TEST_F(OtherTicketPrint, BuzzerGoesToMainAndOnceToEachStationConnection) {
    LoopbackPrinter main, shared;
    ASSERT_TRUE(drive(s->connectWifiPrinter("127.0.0.1", main.port()), clock.clock()));
    // Both stations name the same address and port. They count as one connection for the buzzer,
    // though each connect still makes its own test.
    ASSERT_TRUE(drive(s->connectWifiKotPrinter("127.0.0.1", shared.port(), "KITCHEN"), clock.clock()));
    ASSERT_TRUE(drive(s->connectWifiKotPrinter("127.0.0.1", shared.port(), "BAR"), clock.clock()));
    EXPECT_TRUE(run([](PrinterServiceNotifier &p) { return p.testBeep(); }));
    spin();
    EXPECT_EQ(main.jobs().last(), hex("1b420203"));
    EXPECT_EQ(shared.connections(), 3);  // two connect tests, one beep
    EXPECT_EQ(shared.jobs().last(), hex("1b420203"));
}

TEST_F(OtherTicketPrint, NoticeGoesToTheKitchenStationEvenWhenSplit) {
    LoopbackPrinter main, bar, kitchen;
    ASSERT_TRUE(drive(s->connectWifiPrinter("127.0.0.1", main.port()), clock.clock()));
    ASSERT_TRUE(drive(s->connectWifiKotPrinter("127.0.0.1", bar.port(), "BAR"), clock.clock()));
    ASSERT_TRUE(drive(s->connectWifiKotPrinter("127.0.0.1", kitchen.port(), "KITCHEN"), clock.clock()));
    RestaurantSettings settings = spiceRoute();
    settings.splitKotByStation = true;
    settings.kotBeep = true;
    // Connecting a station stored its printer, so the addresses are read back from the repository
    // and not made up here.
    settings.kotPrinters = SettingsRepository().getSettings()->kotPrinters;
    EXPECT_TRUE(
        run([&](PrinterServiceNotifier &p) { return printed(p.printKotNotice(smallOrder(), settings, true)); }));
    spin();
    // Two is the connect test plus the slip; the bar and the main printer stay at one, their
    // connect tests.
    EXPECT_EQ(kitchen.connections(), 2);
    // The buzzer bytes follow the cut, as kotBeep is on.
    EXPECT_TRUE(kitchen.jobs().last().endsWith(hex("1d5630 1b420203")));
    EXPECT_EQ(bar.connections(), 1);
    EXPECT_EQ(main.connections(), 1);

    // With stations split and no links, the notice ends disconnected and tells the staff what to
    // do, where the other tickets end in error.
    auto routedNone = std::make_shared<PrinterServiceNotifier>(PrinterLinks{}, false);
    EXPECT_FALSE(drive(routedNone->printKotNotice(smallOrder(), settings, false), clock.clock()));
    EXPECT_EQ(routedNone->state().status, PrinterConnectionStatus::disconnected);
    EXPECT_EQ(routedNone->state().errorMessage,
              QString("Kitchen printer not connected — the change slip was NOT printed. Tell the kitchen by hand."));
}

/*
 * Checks which printer receives a bill or kitchen ticket, with which bytes, and what the caller
 * sees when it fails. Each test pairs printers, calls printBill or printKot, and compares what
 * arrived with bytes from the same generator, so routing and additions such as the buzzer are
 * tested, not the ticket layout. Each successful WiFi pairing leaves one empty connect job on a
 * loopback printer, so real tickets start after those. The settings passed to printKot decide the
 * routing, separately from the connections the service holds.
 */
#include "core/database/repositories/settings_repository.h"
#include "core/printer/esc_pos_generator.h"
#include "core/printer/printer_service_notifier.h"
#include "core/utils/log.h"
#include "platform/network_printer_link.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

using testing_support::LoopbackPrinter;
using testing_support::runTask;

namespace {

// Expected behind the slip's own bytes when kotBeep is on.
const QByteArray kBuzzer = QByteArray::fromHex("1b420203");

WaiterOrderItem dish(const QString &name, const QString &station) {
    WaiterOrderItem i;
    i.name = name;
    i.quantity = 1;
    i.station = station;
    return i;
}

// Three dishes for two stations: "kitchen" and "KITCHEN" differ only in case and must share a
// slip, so the order splits into two slips and not three.
WaiterOrder stationOrder() {
    WaiterOrder o;
    o.id = "WO-1741181700000";
    o.orderNumber = "A12";
    o.tableNumber = 4;
    o.waiterName = "Ravi";
    o.createdAt = DateTime::local(2026, 3, 5, 19, 5);
    o.items = {dish("Paneer Tikka", "kitchen"), dish("Mojito", "bar"), dish("Dal", "KITCHEN")};
    return o;
}

class TicketPrint : public ::testing::Test {
protected:
    ScopedManualClock clock;
    testing_support::LocalBoxes boxes;
    LogCapture log;
    // Members are built in the order they are declared, so queue has to stay above s, which copies
    // it into its links.
    std::shared_ptr<FakeQueue> queue = std::make_shared<FakeQueue>();
    std::shared_ptr<PrinterServiceNotifier> s = std::make_shared<PrinterServiceNotifier>(
        PrinterLinks{std::make_shared<TcpPrinterLink>(), std::make_shared<FakeClassicLink>(), nullptr, queue}, false);

    // Several tests end with a failed print, and the cool-off that may follow is not tied to one
    // service object.
    void SetUp() override { PrinterServiceNotifier::resetCoolOffForTests(); }
    template <typename T>
    T run(QCoro::Task<T> task) {
        return drive(std::move(task), clock.clock());
    }
    static int deadPort() {
        LoopbackPrinter gone;
        return gone.port();
    }
    // Builds the slips a test expects from the same order and settings that it gave to printKot.
    // With other settings, such as another paper width, the bytes would not match.
    QList<StationSlip> slipsOf(const WaiterOrder &o, const RestaurantSettings &settings) {
        return runTask(EscPosGenerator::generateStationKots(o, settings, std::nullopt));
    }
};

}  // namespace

TEST_F(TicketPrint, CashBillArrivesWithTheDrawerPulseFirst) {
    LoopbackPrinter printer;
    ASSERT_TRUE(run(s->connectWifiPrinter("127.0.0.1", printer.port())));
    const Bill bill = tableBill();
    const RestaurantSettings settings = spiceRoute(58);
    EXPECT_TRUE(run(s->printBill(bill, settings)));
    spin();
    BillPrintOptions options;
    // The options stay at their defaults to match the call above, which passes none.
    const QByteArray expected = runTask(EscPosGenerator::billForPrint(bill, settings, options));
    ASSERT_EQ(printer.jobs().size(), 2);
    // Index 0 is the connect test, so the bill is job 1.
    EXPECT_EQ(printer.jobs()[1], expected);
    // The drawer pulse comes before ESC @, the printer's reset, so the drawer is triggered ahead
    // of all ticket output.
    EXPECT_TRUE(printer.jobs()[1].startsWith(QByteArray::fromHex("1b700019fa1b40")));
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected);
    EXPECT_TRUE(log.contains("[Printer] printBill ZRB0042 done"));

    EXPECT_TRUE(run(s->printBill(bill, settings, {}, std::nullopt, std::nullopt, false, true)));
    spin();
    ASSERT_EQ(printer.jobs().size(), 3);
    EXPECT_FALSE(printer.jobs()[2].startsWith(QByteArray::fromHex("1b7000")));  // a reprint opens no drawer
}

TEST_F(TicketPrint, BillFailureStatusDependsOnReprint) {
    EXPECT_FALSE(run(s->printBill(tableBill(), spiceRoute())));
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::error);
    EXPECT_EQ(s->state().errorMessage, QString("Printer not connected. Go to Settings to connect a printer."));

    // The queue will take the pairing but refuse every job, so the failure comes from printing and
    // not from a missing printer.
    queue->answer = false;
    ASSERT_TRUE(run(s->connectUsbPrinter("Receipt")));
    EXPECT_FALSE(run(s->printBill(tableBill(), spiceRoute(), {}, std::nullopt, std::nullopt, false, true)));
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected);  // a failed reprint is no error
    // The message is set for a reprint too; only the status is spared. A screen that watches the
    // status alone would miss the failure.
    EXPECT_EQ(s->state().errorMessage, QString("Print failed — check the printer and try again."));
    // Without this the second bill could be refused by a cool-off from the first failure and never
    // reach the queue.
    PrinterServiceNotifier::resetCoolOffForTests();
    EXPECT_FALSE(run(s->printBill(tableBill(), spiceRoute())));
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::error);
}

TEST_F(TicketPrint, StationSlipsGoToTheirOwnPrintersAtOnce) {
    LoopbackPrinter kitchen, bar;
    ASSERT_TRUE(run(s->connectWifiKotPrinter("127.0.0.1", kitchen.port(), "KITCHEN")));
    ASSERT_TRUE(run(s->connectWifiKotPrinter("127.0.0.1", bar.port(), "BAR")));
    RestaurantSettings settings = spiceRoute(80);
    settings.splitKotByStation = true;
    settings.kotBeep = true;
    // printKot works from the settings it is given, so the pairings just saved have to be copied
    // into them.
    settings.kotPrinters = SettingsRepository().getSettings()->kotPrinters;
    const WaiterOrder order = stationOrder();
    // A failed result turns into maybeOnPaper here, so the comparison fails for an error as well
    // as for an uncertain print.
    EXPECT_EQ(run(s->printKot(order, settings)).valueOr(KotPrint::maybeOnPaper), KotPrint::printed);
    spin();
    const auto slips = slipsOf(order, settings);
    ASSERT_EQ(slips.size(), 2);
    ASSERT_EQ(kitchen.jobs().size(), 2);
    ASSERT_EQ(bar.jobs().size(), 2);
    // The order of the slips is not taken for granted; each is found by its station.
    const auto &kitchenSlip = slips[0].station == "KITCHEN" ? slips[0] : slips[1];
    const auto &barSlip = slips[0].station == "BAR" ? slips[0] : slips[1];
    // Each printer sounds its own buzzer, as each gets one slip.
    EXPECT_EQ(kitchen.jobs()[1], kitchenSlip.bytes + kBuzzer);
    EXPECT_EQ(bar.jobs()[1], barSlip.bytes + kBuzzer);
    EXPECT_TRUE(log.contains("[KOT] printKot OK (A12, split=true)"));
}

TEST_F(TicketPrint, OnePrinterForTwoStationsPrintsSlipsInTurnWithOneBeep) {
    LoopbackPrinter shared;
    ASSERT_TRUE(run(s->connectWifiKotPrinter("127.0.0.1", shared.port(), "KITCHEN")));
    ASSERT_TRUE(run(s->connectWifiKotPrinter("127.0.0.1", shared.port(), "BAR")));
    RestaurantSettings settings = spiceRoute(80);
    settings.splitKotByStation = true;
    settings.kotBeep = true;
    settings.kotPrinters = SettingsRepository().getSettings()->kotPrinters;
    const WaiterOrder order = stationOrder();
    // The manual clock is read before and after, so the pause is measured without depending on the
    // speed of the machine.
    const int64_t before = clock->elapsedMs();
    EXPECT_EQ(run(s->printKot(order, settings)).valueOr(KotPrint::maybeOnPaper), KotPrint::printed);
    // Two slips for one printer are not sent back to back: at least 350 ms of clock time go by.
    EXPECT_GE(clock->elapsedMs() - before, 350);
    spin();
    const auto slips = slipsOf(order, settings);
    // Two pairings left two connect jobs, so the slips are jobs 2 and 3. Only the first carries
    // the buzzer.
    ASSERT_EQ(shared.jobs().size(), 4);
    EXPECT_EQ(shared.jobs()[2], slips[0].bytes + kBuzzer);
    EXPECT_EQ(shared.jobs()[3], slips[1].bytes);
}

TEST_F(TicketPrint, RoutedStationsWithoutOwnPrintersAllPrintOnMain) {
    LoopbackPrinter main;
    ASSERT_TRUE(run(s->connectWifiPrinter("127.0.0.1", main.port())));
    // Only BAR is routed to the main printer by an entry. KITCHEN has none, and its slip must end
    // up there as well.
    ASSERT_TRUE(run(s->connectMainKotPrinter("BAR")));
    RestaurantSettings settings = spiceRoute(80);
    settings.splitKotByStation = true;
    settings.kotPrinters = SettingsRepository().getSettings()->kotPrinters;
    const WaiterOrder order = stationOrder();
    EXPECT_EQ(run(s->printKot(order, settings)).valueOr(KotPrint::maybeOnPaper), KotPrint::printed);
    spin();
    const auto slips = slipsOf(order, settings);
    ASSERT_EQ(main.jobs().size(), 3);
    // Joining the two jobs also fixes their order: the slips print one after the other as the
    // generator returned them.
    EXPECT_EQ(main.jobs()[1] + main.jobs()[2], slips[0].bytes + slips[1].bytes);
}

TEST_F(TicketPrint, RefusalsBuildNothing) {
    LoopbackPrinter main;
    ASSERT_TRUE(run(s->connectWifiPrinter("127.0.0.1", main.port())));
    RestaurantSettings settings = spiceRoute(80);
    // The settings name a kitchen printer that the service never connected. Although a main
    // printer is ready, the ticket is refused and not printed there.
    settings.kotPrinters = {{"BAR", "WiFi x", "10.0.0.9:9100", "wifi"}};
    EXPECT_FALSE(run(s->printKot(stationOrder(), settings)));
    // The main printer still works, so the status stays connected and only the message reports the
    // refusal. With no printer at all, as further down, the status becomes error.
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected);
    EXPECT_EQ(s->state().errorMessage,
              QString("Kitchen printer not connected — the KOT was NOT printed. Kitchen tickets never print on the "
                      "counter printer (Settings → Kitchen KOT → Counter Printers)."));
    EXPECT_TRUE(log.contains("[KOT] printKot abort: kitchen printers configured (1) but none connected"));
    spin();
    // The one job is the connect test.
    EXPECT_EQ(main.jobs().size(), 1);

    auto bare = std::make_shared<PrinterServiceNotifier>(PrinterLinks{}, false);
    EXPECT_FALSE(run(bare->printKot(stationOrder(), spiceRoute())));
    EXPECT_EQ(bare->state().status, PrinterConnectionStatus::error);
    EXPECT_EQ(bare->state().errorMessage, QString("Printer not connected. KOT not printed — order still saved."));
    EXPECT_TRUE(log.contains("[KOT] printKot abort: no printer (_hasMain=false, kotConns=0)"));
}

TEST_F(TicketPrint, UnroutedStationSlipFallsBackToMainOnce) {
    LoopbackPrinter main;
    ASSERT_TRUE(run(s->connectWifiPrinter("127.0.0.1", main.port())));
    // Held in an optional so that the printer can be destroyed in mid-test while the service still
    // believes it is paired.
    std::optional<LoopbackPrinter> station;
    station.emplace();
    ASSERT_TRUE(run(s->connectWifiKotPrinter("127.0.0.1", station->port(), "KITCHEN")));
    station.reset();  // the station printer goes away
    // This makes the difference to RefusalsBuildNothing: with no kitchen printer in the settings,
    // the main printer may stand in when the station fails.
    RestaurantSettings settings = spiceRoute(80);  // no kitchen printers in the shop's settings
    settings.splitKotByStation = true;
    WaiterOrder order = stationOrder();
    order.items = {dish("Dal", "KITCHEN")};
    EXPECT_EQ(run(s->printKot(order, settings)).valueOr(KotPrint::maybeOnPaper), KotPrint::printed);
    EXPECT_TRUE(log.contains("[KOT] counter printer write failed — falling back to the main printer"));
    spin();
    // The connect test and one slip: the fallback neither repeats the slip nor loses it.
    EXPECT_EQ(main.jobs().size(), 2);

    settings.splitKotByStation = false;  // the whole ticket has no fallback
    // The station has just failed, so its cool-off is cleared to let the next ticket be tried
    // afresh.
    PrinterServiceNotifier::resetCoolOffForTests();
    const utils::Result<KotPrint> whole = run(s->printKot(order, settings));
    // Stops the test here if the print succeeded, because the next line reads the error message.
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.message(), QString("KOT did not print — check the printer."));
    EXPECT_EQ(s->state().errorMessage, QString("KOT did not print — check the printer."));
}

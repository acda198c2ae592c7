/*
 * Drives the page that pairs kitchen counters with printers, from the choice in the pairing dialog
 * to the stored setting and the text on the counter's row. Two tests use fake printer links whose
 * state they change between attempts, and the last one sends real bytes over TCP to a loopback
 * printer. A test calls begin first, which builds the container and the page, and then works
 * through choose and wifi. Printer work can finish on a worker thread, so steps that depend on it
 * wait for a visible result.
 */
#include "features/settings/kot_printers_screen.h"
#include "core/printer/printer_providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/kitchen_counters.h"
#include "page_fixture.h"
#include "platform/network_printer_link.h"
#include "support/fake_printer_links.h"
#include "support/loopback_printer.h"

#include <QThreadPool>

namespace {

using namespace features::settings;

class KotPrintersScreenTest : public settings_test::PageFixture {
protected:
    // The cool-off is reset first because it is static state that would carry over from an earlier
    // test. Without a network link of its own, a test gets the fake one, whose reachable flag it
    // can switch.
    void begin(QStringList menuCounters, std::shared_ptr<NetworkPrinterLink> network = nullptr) {
        PrinterServiceNotifier::resetCoolOffForTests();
        if (!network) network = network_;
        start(RestaurantSettings{.restaurantName = "Spice"},
              {printerLinksProvider.overrideWithValue(PrinterLinks{network, classic_, nullptr, queue_}),
               menuCountersProvider.overrideWithValue(menuCounters)});
        show(new KotPrintersScreen(*container_));
    }
    // Opens the counter's pairing dialog and picks a printer kind. The card is not clicked as a
    // button; its tapped signal is emitted directly.
    void choose(const QString &counter, const char *kind) {
        click(QStringLiteral("kotPrinters.%1.pair").arg(counter));
        auto *choice = find<AppCard>(QStringLiteral("kotPrinterPair.%1").arg(QLatin1String(kind)));
        ASSERT_NE(choice, nullptr);
        emit choice->tapped();
        settle();
    }
    QString line(const QString &counter) {
        auto *label = find<QLabel>(QStringLiteral("kotPrinters.%1.line").arg(counter));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Both fields are overwritten on each call, so a test can try again in the dialog that a
    // failed attempt left open.
    void wifi(const QString &host, const QString &port) {
        find<AppTextField>("wifiPrinter.address")->setText(host);
        find<AppTextField>("wifiPrinter.port")->setText(port);
        click("wifiPrinter.connect");
        settle();
    }
    // The printer queue answers from a worker thread: wait for it, not for the clock.
    static void waitUntil(const std::function<bool()> &done) {
        // Each round gives the thread pool up to 5 ms to finish, then runs the events through
        // which the result reaches the page.
        testing_support::waitUntil(done, 5'000, 5, [] {
            QThreadPool::globalInstance()->waitForDone(5);
            settle();
        });
    }
    QString dialogError() { return find<QLabel>("wifiPrinter.error")->text(); }

    std::shared_ptr<FakeNetworkLink> network_ = std::make_shared<FakeNetworkLink>();
    std::shared_ptr<FakeClassicLink> classic_ = std::make_shared<FakeClassicLink>();
    std::shared_ptr<FakeQueue> queue_ = std::make_shared<FakeQueue>();
};

TEST_F(KotPrintersScreenTest, ListsTheMenusCountersAndPairsANetworkPrinter) {
    // Names are trimmed and compared without case, so "bar" and " Bar " both stand for the row
    // BAR. KITCHEN is listed in capitals too.
    begin({"bar", " Bar ", "TANDOOR", "kitchen", ""});
    EXPECT_NE(find("kotPrinters.KITCHEN"), nullptr);
    EXPECT_NE(find("kotPrinters.BAR"), nullptr);
    EXPECT_NE(find("kotPrinters.TANDOOR"), nullptr);
    EXPECT_EQ(line("BAR"), "No printer — uses another kitchen printer");

    choose("BAR", "wifi");
    wifi("  ", "9100");
    EXPECT_EQ(dialogError(), "Enter the printer IP.");
    network_->reachable = false;
    // An empty port falls back to 9100, as the error text shows.
    wifi("10.0.0.7", "");
    EXPECT_EQ(dialogError(), "Could not reach 10.0.0.7:9100.");
    network_->reachable = true;
    wifi("10.0.0.7", "75536");  // would wrap to 10000: refused before any attempt
    EXPECT_EQ(dialogError(), "Could not reach 10.0.0.7:75536.");
    // None of the refused attempts may leave a pairing behind in the settings.
    EXPECT_TRUE(settings()->kotPrinters.empty());
    wifi("10.0.0.7", "9101");
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(snackText(), "BAR WiFi printer connected");
    EXPECT_EQ(line("BAR"), "WiFi 10.0.0.7 · connected");

    // Removing asks first: cancel must keep the pairing, and only confirm returns the row to its
    // unpaired text.
    click("kotPrinters.BAR.remove");
    click("confirmDialog.cancel");
    EXPECT_EQ(line("BAR"), "WiFi 10.0.0.7 · connected");
    click("kotPrinters.BAR.remove");
    click("confirmDialog.confirm");
    EXPECT_EQ(line("BAR"), "No printer — uses another kitchen printer");
}

TEST_F(KotPrintersScreenTest, PairsTheTillsOwnPrinterAndAnInstalledOne) {
    begin({"BAR"});
    // This choice needs no address or list; the counter simply follows the till's own printer.
    choose("KITCHEN", "main");
    EXPECT_EQ(snackText(), "KITCHEN tickets print on this till's own printer.");
    EXPECT_EQ(line("KITCHEN"), "Prints on this till's own printer");

    snacks().clear();
    choose("BAR", "usb");  // nothing installed
    waitUntil([this] { return snacks().isShowing(); });
    EXPECT_EQ(snackText(),
              "No printers installed on this PC. Add the printer in Windows Settings first, then come back.");
    queue_->installed = {"EPSON TM-T82"};
    // The earlier snack must go, or the wait after picking the printer would end at once on the
    // old message.
    snacks().clear();
    choose("BAR", "usb");
    waitUntil([this] { return find("printerList.0") != nullptr; });
    click("printerList.0");
    waitUntil([this] { return snacks().isShowing(); });
    EXPECT_EQ(snackText(), "BAR → EPSON TM-T82");
    EXPECT_EQ(line("BAR"), "EPSON TM-T82 · connected");
}

// Uses the real TCP link, and pairs BAR with the very printer that the till itself is already
// connected to.
TEST_F(KotPrintersScreenTest, AStationPairedToAWifiPrinterOnALoopbackPortShowsConnected) {
    testing_support::LoopbackPrinter printer;
    begin({"BAR"}, std::make_shared<TcpPrinterLink>());
    PrinterServiceNotifier &service = container_->notifier(printerServiceProvider);
    auto connecting = service.connectWifiPrinter(printer.host(), printer.port());
    // The connect is a coroutine with timers on the manual clock, so drive has to run it to its
    // end.
    ASSERT_TRUE(drive(std::move(connecting), clock_.clock()));
    auto printing = service.printTestPage(*settings());
    ASSERT_TRUE(drive(std::move(printing), clock_.clock()));
    // The probe of the connect is a job without bytes; the test page follows it.
    waitUntil([&] { return printer.jobs().join().size() > 100; });
    EXPECT_GT(printer.jobs().join().size(), 100);

    choose("BAR", "wifi");
    wifi(printer.host(), QString::number(printer.port()));
    // The dialog closes only once the pairing has succeeded, so its closing is the signal to wait
    // for.
    waitUntil([this] { return overlays() == 0; });
    EXPECT_EQ(snackText(), "BAR WiFi printer connected");
    EXPECT_EQ(line("BAR"), "WiFi 127.0.0.1 · connected");
    ASSERT_EQ(settings()->kotPrinters.size(), 1u);
    // The stored address keeps the port, while the row shows the host alone.
    EXPECT_EQ(settings()->kotPrinters[0].address, QStringLiteral("127.0.0.1:%1").arg(printer.port()));
    EXPECT_TRUE(container_->read(printerServiceProvider).connectedCounters.contains("BAR"));
}

}  // namespace

/*
 * Drives the printer settings screen from click to stored record. WiFi printing uses the real TCP
 * link against a loopback printer, while the classic, LE and queue links are fakes handed in
 * through provider overrides. Each test calls begin() to start the container and show the screen,
 * then clicks and waits until the status card, a snack or an overlay has caught up. The tests
 * cover a WiFi printer from connect to disconnect, the switches that store at once, and a scanned
 * LE printer that is later replaced by a WiFi one.
 */
#include "features/settings/printer_settings_screen.h"
#include "core/printer/printer_providers.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/counter_services.h"
#include "page_fixture.h"
#include "platform/network_printer_link.h"
#include "support/fake_printer_links.h"
#include "support/loopback_printer.h"

#include <QThreadPool>

namespace {

using namespace features::settings;

class PrinterSettingsScreenTest : public settings_test::PageFixture {
protected:
    // The cool-off is reset through a static function before start(), so it cannot carry over from
    // an earlier test. The overrides go in with start(), before the screen is built on the
    // container.
    void begin(RestaurantSettings record = RestaurantSettings{.restaurantName = "Spice"}) {
        PrinterServiceNotifier::resetCoolOffForTests();
        CounterServices services;
        // A fixed id that the kitchen ticket test finds again in the stored record. It comes from
        // a coroutine, as the service expects, so the screen may get it only after it is shown.
        services.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("till-1"); };
        start(std::move(record),
              {printerLinksProvider.overrideWithValue(
                   PrinterLinks{std::make_shared<TcpPrinterLink>(), classic_, le_, std::make_shared<FakeQueue>()}),
               counterServicesProvider.overrideWithValue(services)});
        show(new PrinterSettingsScreen(*container_));
    }
    // Real sockets and the service's clock both move until `done` holds, 10 ms of the clock a
    // turn.
    bool waitUntil(const std::function<bool()> &done) {
        // The result says whether the condition was met. Wrap the call in ASSERT_TRUE when later
        // lines depend on it, so a timeout stops the test there instead of failing further down.
        return testing_support::waitUntil(done, 4'000, 5, [this] {
            settle();
            clock_->advance(10);
        });
    }
    QString statusTitle() { return find<QLabel>("printer.status.title")->text(); }
    QString statusLine() { return find<QLabel>("printer.status.line")->text(); }

    // The fixture and the PrinterLinks built in begin() share these objects. A test can therefore
    // fill in scan results beforehand and read the counters afterwards.
    std::shared_ptr<FakeClassicLink> classic_ = std::make_shared<FakeClassicLink>();
    std::shared_ptr<FakeLeScanner> le_ = std::make_shared<FakeLeScanner>();
};

TEST_F(PrinterSettingsScreenTest, AWifiPrinterOnALoopbackPortConnectsAndTakesTheTestPage) {
    testing_support::LoopbackPrinter printer;
    begin();
    EXPECT_EQ(statusTitle(), "No Printer");
    EXPECT_EQ(statusLine(), "Scan to find nearby printers");
    // Without a printer the test tile is present but disabled, whereas disconnect and find channel
    // are not there at all.
    EXPECT_FALSE(find<QAbstractButton>("printer.action.testPrint")->isEnabled());
    EXPECT_EQ(find("printer.action.disconnect"), nullptr);
    EXPECT_EQ(find("printer.action.findChannel"), nullptr);

    click("printer.action.wifi");
    find<AppTextField>("wifiPrinter.address")->setText(printer.host());
    // With a port of 50000, for example, the field gets 115536, whose low 16 bits are 50000 again.
    find<AppTextField>("wifiPrinter.port")->setText(QString::number(printer.port() + 65536));
    click("wifiPrinter.connect");
    // Wrapped into 16 bits this would be the printer's own port: refused without a try.
    EXPECT_EQ(find<QLabel>("wifiPrinter.error")->text(),
              QStringLiteral("Could not reach 127.0.0.1:%1. Check the IP and WiFi.").arg(printer.port() + 65536));
    EXPECT_EQ(printer.connections(), 0);

    // The failed attempt leaves the dialog open, so the corrected port goes into the same dialog,
    // which closes once the connection is made.
    find<AppTextField>("wifiPrinter.port")->setText(QString::number(printer.port()));
    click("wifiPrinter.connect");
    ASSERT_TRUE(waitUntil([this] { return overlays() == 0; }));
    ASSERT_TRUE(waitUntil([this] { return statusTitle() == "WiFi 127.0.0.1"; }));
    EXPECT_EQ(statusLine(), "Ready to print bills");
    ASSERT_NE(find("printer.action.disconnect"), nullptr);

    click("printer.action.testPrint");
    // The bytes reach the loopback socket and the snack reaches the screen at separate moments, so
    // both are awaited before either is checked.
    ASSERT_TRUE(waitUntil([&] { return !printer.jobs().isEmpty() && snacks().isShowing(); }));
    EXPECT_FALSE(printer.jobs().join().isEmpty());
    EXPECT_EQ(snackText(), QStringLiteral("Test sent to the printer  [wifi 127.0.0.1:%1]").arg(printer.port()));

    click("printer.action.disconnect");
    EXPECT_EQ(find<QLabel>("confirmDialog.message")->text(), "Disconnect from WiFi 127.0.0.1?");
    click("confirmDialog.confirm");
    ASSERT_TRUE(waitUntil([this] { return statusTitle() == "No Printer"; }));
    // Disconnecting also forgets the stored name, which is why the title is "No Printer" and not
    // "Disconnected".
    EXPECT_FALSE(settings()->printerName.has_value());
}

TEST_F(PrinterSettingsScreenTest, KitchenTicketDeviceAndSwitchesStoreAtOnce) {
    begin();
    // The button stays disabled until the device id has arrived. The result is not checked here,
    // but if the wait ran out, the stored id below would not match.
    waitUntil([this] { return find<QAbstractButton>("printer.kotDevice.use")->isEnabled(); });
    EXPECT_EQ(find("printer.kotDevice.clear"), nullptr);
    click("printer.kotDevice.use");
    EXPECT_EQ(stored()->kotPrinterDeviceId, "till-1");
    EXPECT_EQ(snackText(), "This device now prints the kitchen tickets.");
    // Once this device holds the role there is nothing left to claim, and the clear button appears
    // in exchange.
    EXPECT_FALSE(find<QAbstractButton>("printer.kotDevice.use")->isEnabled());
    click("printer.kotDevice.clear");
    // Clearing stores an empty id, the value the ticket card reads as nobody.
    EXPECT_EQ(stored()->kotPrinterDeviceId, "");

    click("printer.paper.58");
    EXPECT_EQ(stored()->paperWidth, 58);
    EXPECT_TRUE(find<QAbstractButton>("printer.paper.58")->isChecked());
    click("printer.kotBeep");
    EXPECT_TRUE(stored()->kotBeep);

    EXPECT_EQ(find("printer.action.findChannel"), nullptr);  // only while a printer is connected
    click("printer.action.classic");
    // The dialog fills in after it opens. A timeout shows up in the next line, which looks for the
    // same label.
    waitUntil([this] { return find("classicPrinter.none") != nullptr; });
    EXPECT_NE(find("classicPrinter.none"), nullptr);
}

TEST_F(PrinterSettingsScreenTest, AScannedPrinterConnectsAsTheMainPrinter) {
    auto printerDevice = std::make_shared<FakeLeDevice>();
    auto silent = std::make_shared<FakeLeDevice>();
    // Needs an id of its own, since a plain FakeLeDevice answers to AA:BB:CC:DD:EE:FF, the address
    // expected for the real printer below.
    silent->id = QStringLiteral("11:22:33:44:55:66");
    silent->shownName = QStringLiteral("Speaker");
    silent->writable.clear();  // no channel to write to
    le_->found = {LeScanResult{printerDevice, QStringLiteral("BT Printer"), -50},
                  LeScanResult{std::make_shared<FakeLeDevice>(), QStringLiteral(" "), -80},  // a beacon
                  LeScanResult{silent, QStringLiteral("Speaker"), -60}};
    begin();
    click("printer.action.scan");
    EXPECT_EQ(statusTitle(), "Scanning...");
    // Three results were found, but only the two with a readable name are listed, so there is no
    // third entry.
    ASSERT_NE(find("printer.device.0"), nullptr);
    EXPECT_EQ(find<QAbstractButton>("printer.device.0")->text(), "BT Printer");
    EXPECT_EQ(find<QAbstractButton>("printer.device.1")->text(), "Speaker");
    EXPECT_EQ(find("printer.device.2"), nullptr);

    // Choosing a device ends the scan. As the speaker offers nothing to write to, the attempt
    // fails, the status falls back to "No Printer" and nothing is stored.
    click("printer.device.1");
    ASSERT_TRUE(waitUntil([this] { return snacks().isShowing(); }));
    EXPECT_EQ(snackText(), "Could not connect to Speaker. Make sure it is on and nearby.");
    EXPECT_EQ(le_->stops, 1);
    EXPECT_EQ(statusTitle(), "No Printer");
    EXPECT_FALSE(stored()->printerName.has_value());

    // The list survives a failed attempt, so another device can be chosen without a new scan.
    click("printer.device.0");
    ASSERT_TRUE(waitUntil([this] { return statusTitle() == "BT Printer"; }));
    EXPECT_EQ(statusLine(), "Ready to print bills");
    EXPECT_EQ(printerDevice->connectsSeen, 1);
    EXPECT_EQ(stored()->printerName, std::optional<QString>("BT Printer"));
    EXPECT_EQ(stored()->printerAddress, std::optional<QString>("AA:BB:CC:DD:EE:FF"));
    EXPECT_EQ(stored()->printerType, "bluetooth");

    // Removes any earlier snack; otherwise the wait below could be met before the test page has
    // gone out.
    snacks().clear();
    click("printer.action.testPrint");
    ASSERT_TRUE(waitUntil([this] { return snacks().isShowing(); }));
    EXPECT_EQ(snackText(), "Test sent to the printer  [ble AA:BB:CC:DD:EE:FF]");
    // The snack alone would not show that any data reached the device.
    EXPECT_FALSE(printerDevice->chunks.isEmpty());

    // Another kind of main printer replaces it and lets the LE link go.
    testing_support::LoopbackPrinter network;
    click("printer.action.wifi");
    find<AppTextField>("wifiPrinter.address")->setText(network.host());
    find<AppTextField>("wifiPrinter.port")->setText(QString::number(network.port()));
    click("wifiPrinter.connect");
    ASSERT_TRUE(waitUntil([this] { return statusTitle() == "WiFi 127.0.0.1"; }));
    // There is one main printer at a time, so connecting over WiFi has to release the LE device
    // exactly once.
    EXPECT_EQ(printerDevice->disconnects, 1);
}

}  // namespace

/*
 * Runs the plain functions behind the printer pages through tables of cases: connection state to
 * status text and colour, status to action tiles, device ids to the kitchen ticket card, typed
 * text to a network target, and counter pairings to tiles. No screen or container is built, so
 * each case depends only on the values in its row. A change of wording, colour or tile order in
 * those functions has to be matched in the tables here.
 */
#include "features/settings/counter_printers_model.h"
#include "features/settings/printer_page_model.h"

#include <gtest/gtest.h>

namespace {

using namespace features::settings;
using S = PrinterConnectionStatus;

// The device name becomes the title only when connected; when disconnected, its mere presence
// turns "No Printer" into "Disconnected". An error puts its own message on the line, or a general
// one if there is none.
TEST(PrinterPageModel, StatusTable) {
    struct Case {
        S status;
        std::optional<QString> name, error;
        const char *title, *line;
        QRgb color;
        bool pulses;
    } cases[] = {
        {S::disconnected, std::nullopt, std::nullopt, "No Printer", "Scan to find nearby printers", 0xFF97A0AD, false},
        {S::disconnected, "RP-80", std::nullopt, "Disconnected", "Tap scan to reconnect", 0xFF97A0AD, false},
        {S::scanning, std::nullopt, std::nullopt, "Scanning...", "Looking for Bluetooth printers...", 0xFF3B82F6, true},
        {S::connecting, std::nullopt, std::nullopt, "Connecting...", "Establishing connection...", 0xFFC77C00, true},
        {S::connected, "WiFi 10.0.0.5", std::nullopt, "WiFi 10.0.0.5", "Ready to print bills", 0xFF1E9189, false},
        {S::connected, std::nullopt, std::nullopt, "Connected", "Ready to print bills", 0xFF1E9189, false},
        {S::printing, "X", std::nullopt, "Printing...", "Sending data to printer...", 0xFF3B82F6, true},
        {S::error, std::nullopt, "Printer not connected", "Error", "Printer not connected", 0xFFFF4444, false},
        {S::error, std::nullopt, std::nullopt, "Error", "Something went wrong", 0xFFFF4444, false},
    };
    for (const Case &c : cases) {
        PrinterState state;
        state.status = c.status;
        state.deviceName = c.name;
        state.errorMessage = c.error;
        const PrinterStatusView view = printerStatusView(state);
        EXPECT_EQ(view.title, c.title) << toString(c.status).toStdString();
        EXPECT_EQ(view.line, c.line) << c.title;
        EXPECT_EQ(view.color, c.color) << c.title;
        EXPECT_EQ(view.pulses, c.pulses) << c.title;
    }
}

TEST(PrinterPageModel, ActionTilesByStatus) {
    // shown/enabled/busy per tile: scan, test, disconnect, wifi, classic, channel
    struct Case {
        S status;
        // For example, "S-B" in second place while printing means the test tile is shown, cannot
        // be pressed and is marked busy.
        const char *expected;  // per tile: S(shown) E(enabled) B(busy) or -
    } cases[] = {
        {S::disconnected, "SE- S-- --- SE- SE- ---"},
        {S::connected, "SE- SE- SE- SE- SE- SE-"},
        {S::printing, "SE- S-B --- SE- SE- ---"},
        {S::connecting, "S-- S-- --- S-- S-- ---"},
        {S::scanning, "SE- S-- --- SE- SE- ---"},
    };
    for (const Case &c : cases) {
        QStringList got;
        // The enabled flag is read only for a shown tile, so a hidden tile may carry either value.
        // The busy flag is written out even for a hidden tile.
        for (const PrinterActionTile &t : printerActionTiles(c.status))
            got << QStringLiteral("%1%2%3").arg(t.shown ? "S" : "-", t.shown && t.enabled ? "E" : "-", t.busy ? "B" : "-");
        EXPECT_EQ(got.join(' '), c.expected) << toString(c.status).toStdString();
    }
    // Index 0 is the scan tile. It stays enabled during a scan because pressing it then ends the
    // scan.
    EXPECT_EQ(printerActionTiles(S::scanning)[0].label, "Stop Scan");
}

TEST(PrinterPageModel, KotDeviceCardAndSmallTexts) {
    using C = KotDeviceView::Case;
    struct Case {
        const char *stored;
        // No value means this device's own id is not known. A stored "me" then counts as another
        // device: it can still be cleared, but there is no id to store, so use is off.
        std::optional<QString> own;
        C kind;
        bool use, clear;
    } cases[] = {
        {"", std::nullopt, C::nobody, false, false}, {"", "me", C::nobody, true, false},
        {"me", "me", C::thisDevice, false, true},    {"other", "me", C::another, true, true},
        {"me", std::nullopt, C::another, false, true},
    };
    for (const Case &c : cases) {
        const KotDeviceView v = kotDeviceView(c.stored, c.own);
        EXPECT_EQ(v.kind, c.kind) << c.stored;
        EXPECT_EQ(v.useEnabled, c.use) << c.stored;
        EXPECT_EQ(v.clearShown, c.clear) << c.stored;
    }
    // A stored name alone is not enough: the same field also holds the name of a WiFi printer, and
    // only the "usb" type makes it a system printer.
    RestaurantSettings s;
    s.printerType = "wifi";
    s.printerName = "WiFi 10.0.0.5";
    EXPECT_FALSE(selectedSystemPrinter(s));
    s.printerType = "usb";
    s.printerName = "EPSON TM-T82";
    EXPECT_EQ(selectedSystemPrinter(s), "EPSON TM-T82");
    EXPECT_EQ(disconnectQuestion(std::nullopt), "Disconnect from the printer?");
    EXPECT_EQ(disconnectQuestion(QString("RP-80")), "Disconnect from RP-80?");

    struct Target {
        const char *host, *port;
        const char *expectedHost;
        qint64 expectedPort;
        // An empty or non-numeric port falls back to 9100, while a number is kept as typed even
        // when it is out of range. So 70000 stays 70000 instead of wrapping to 4464, and
        // portInRange() can refuse it.
        bool inRange;
    } targets[] = {
        {" 10.0.0.5 ", "", "10.0.0.5", 9100, true}, {"h", "abc", "h", 9100, true}, {"h", " 9101 ", "h", 9101, true},
        {"h", "70000", "h", 70000, false},         {"h", "0", "h", 0, false},      {"h", "-1", "h", -1, false},
    };
    for (const Target &t : targets) {
        const NetworkTarget n = readNetworkTarget(t.host, t.port);
        EXPECT_EQ(n.host, t.expectedHost);
        EXPECT_EQ(n.port, t.expectedPort) << t.port;
        EXPECT_EQ(n.portInRange(), t.inRange) << t.port;
    }
}

TEST(CounterPrintersModel, CounterListAndTiles) {
    EXPECT_EQ(kitchenCounterList({}), QStringList{"KITCHEN"});
    // Names are trimmed and upper-cased before comparing, so the three spellings of bar merge into
    // one BAR, "kitchen" merges with the built-in entry and blank names drop out.
    EXPECT_EQ(kitchenCounterList({"bar", " Bar ", "BAR", "kitchen", "", "  "}), (QStringList{"KITCHEN", "BAR"}));
    // KITCHEN stays first whatever the input, and the others follow in alphabetical order.
    EXPECT_EQ(kitchenCounterList({"TANDOOR", "BAR", "GRILL"}), (QStringList{"KITCHEN", "BAR", "GRILL", "TANDOOR"}));

    // "bar" and " BAR " both mean the BAR counter, so they compete for one tile. OLD is not among
    // the counters passed below and gets no tile.
    const std::vector<KotPrinter> pairings = {
        {"bar", "Old", "1.1.1.1:9100", "wifi"}, {" BAR ", "WiFi 10.0.0.9", "10.0.0.9:9100", "wifi"},
        {"GRILL", "Main printer", "", "main"},  {"OLD", "Gone", "x", "usb"},
    };
    // BAR is missing from the last argument and reads as offline; GRILL is in it and reads as
    // connected. KITCHEN has no pairing at all, so its button says "Pair" rather than "Re-pair".
    const auto tiles = counterPrinterTiles({"KITCHEN", "BAR", "GRILL"}, pairings, {"GRILL"});
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0].line, "No printer — uses another kitchen printer");
    EXPECT_EQ(tiles[0].pairLabel, "Pair");
    EXPECT_FALSE(tiles[0].pairing);
    EXPECT_EQ(tiles[1].line, "WiFi 10.0.0.9 · offline");  // the later entry wins
    EXPECT_EQ(tiles[1].lineTone, "warning");
    EXPECT_EQ(tiles[1].pairLabel, "Re-pair");
    EXPECT_EQ(tiles[2].line, "Prints on this till's own printer");
    EXPECT_EQ(tiles[2].lineTone, "accent");
    EXPECT_TRUE(tiles[2].connected);
}

}  // namespace

/*
 * Checks how the printer service picks a sending pace, words its errors, connects, sends, resumes
 * a broken write, cools off and restores saved printers. The first three tests call plain
 * functions. The others build a service over scripted links or a loopback TCP printer and drive
 * its coroutines on a manual clock, so long timeouts are stepped through. Outcomes are read from
 * the return value, state(), the captured log and the bytes that reached the link. Settings that a
 * service should restore have to be stored before it is built or reconnected.
 */
#include "core/database/repositories/settings_repository.h"
#include "core/printer/esc_pos_generator.h"
#include "core/printer/printer_service_notifier.h"
#include "core/utils/log.h"
#include "platform/network_printer_link.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"
#include "support/test_support.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

using testing_support::LoopbackPrinter;
using testing_support::runTask;

namespace {

// The service shares ownership of classic and queue with the fixture, so a test can change a
// fake's script after the service is built and the next call follows the new script.
class PrinterService : public ::testing::Test {
protected:
    ScopedManualClock clock;
    testing_support::LocalBoxes boxes;
    LogCapture log;
    std::shared_ptr<FakeClassicLink> classic = std::make_shared<FakeClassicLink>();
    std::shared_ptr<FakeQueue> queue = std::make_shared<FakeQueue>();

    // The cool-off is reset by a static call and not through a service object. Without it, a
    // failure in one test could make a later test's job to the same address be refused.
    void SetUp() override { PrinterServiceNotifier::resetCoolOffForTests(); }

    // Network jobs use the TCP link, while classic and queue jobs end in the fakes. The third link
    // is null, and tests with a FakeLeDevice pass the device to connectKotPrinter themselves. With
    // restore set, the service loads the saved printers by itself, so they must be stored before
    // this call.
    std::shared_ptr<PrinterServiceNotifier> service(bool restore = false) {
        return std::make_shared<PrinterServiceNotifier>(
            PrinterLinks{std::make_shared<TcpPrinterLink>(), classic, nullptr, queue}, restore);
    }
    // Writes the station list back as it was, then returns the settings. Callers assign to fields
    // through the returned pointer and save nothing afterwards, so they rely on the service
    // reading the same object later.
    std::shared_ptr<RestaurantSettings> stored() {
        runTask(SettingsRepository().updateKotPrinters(SettingsRepository().getSettings()->kotPrinters));
        return SettingsRepository().getSettings();
    }
    // Runs a task to its end while the manual clock moves on by stepMs at a time. A larger step
    // suits long timeouts: 60 s takes 6'000 steps of 10 ms but only 60 steps of 1'000 ms.
    template <typename T>
    T run(QCoro::Task<T> task, int64_t stepMs = 10) {
        return drive(std::move(task), clock.clock(), stepMs);
    }
    // Counts lines, not occurrences: a line that holds the fragment twice still adds 1.
    int logged(const QString &fragment) const {
        int n = 0;
        for (const auto &l : log.lines()) n += l.contains(fragment) ? 1 : 0;
        return n;
    }
};

// Processes events until `flag` is set by work on another thread, bounded.
void waitFor(const bool &flag) {
    // The flag is captured by reference, so it must outlive the wait. The wait can end with the
    // flag still false, which is why callers check it afterwards.
    testing_support::waitUntil([&flag] { return flag; }, 20'000);
}

QByteArray textJob(int size) {
    QByteArray b(size, 'x');
    return b;
}

}  // namespace

TEST(PrinterSendRules, PaceByJob) {
    // The raster bytes sit at the very end, so the search has to reach the last pair. The job is
    // 8'190 + 2 = 8'192 bytes long and comes out brisk, while a plain job of 8'193 bytes comes out
    // gentle.
    const QByteArray raster = QByteArray(8'190, 'a') + QByteArray("\x1b\x2a", 2);
    struct Case {
        QByteArray bytes;
        // The last two rows show which flag wins: a 1-byte job, fast by itself, turns gentle
        // through reliable, and through compat even though allowBrisk is set.
        bool allowBrisk, reliable, compat;
        Pace pace;
    } cases[] = {
        {QByteArray(1, 'a'), false, false, false, Pace::fast},
        {raster, false, false, false, Pace::brisk},
        {QByteArray(8'193, 'a'), false, false, false, Pace::gentle},
        {QByteArray(8'193, 'a'), true, false, false, Pace::brisk},
        {QByteArray(1, 'a'), false, true, false, Pace::gentle},
        {QByteArray(1, 'a'), true, false, true, Pace::gentle},
    };
    ASSERT_EQ(raster.size(), 8'192);
    for (const auto &c : cases) EXPECT_EQ(choosePace(c.bytes, c.allowBrisk, c.reliable, c.compat), c.pace);
    // A lone ESC in last place has no second byte after it and must not count as raster.
    EXPECT_FALSE(containsRaster(QByteArray("\x1b", 1)));
    EXPECT_TRUE(containsRaster(QByteArray("ab\x1b\x2a", 4)));
    EXPECT_EQ(paceRule(Pace::gentle).classicChunk, 120);
    EXPECT_EQ(paceRule(Pace::brisk).classicPauseMs, 10);
    EXPECT_EQ(paceRule(Pace::fast).leChunkCap, 512);
}

TEST(PrinterSendRules, ErrorTexts) {
    EXPECT_EQ(formatError("socket timeout"), "Connection timed out. Make sure printer is on and nearby.");
    EXPECT_EQ(formatError("access denied"), "Bluetooth permission denied. Enable it in device settings.");
    EXPECT_EQ(formatError("no permission"), "Bluetooth permission denied. Enable it in device settings.");
    EXPECT_EQ(formatError("adapter unavailable"), "Bluetooth is turned off. Please enable Bluetooth.");
    EXPECT_EQ(formatError("Timeout"), kCheckThePrinter);  // case-sensitive
    // Any other cause stays in the log, short or long.
    EXPECT_EQ(formatError("QR picture: worker crashed"), kCheckThePrinter);
    EXPECT_EQ(formatError(QString(101, QLatin1Char('e'))), kCheckThePrinter);
    EXPECT_EQ(formatError(QString()), kCheckThePrinter);
}

TEST(PrinterSendRules, SavedAddresses) {
    using HP = std::optional<std::pair<QString, int>>;
    // Without a port in the text, 9100 is used.
    EXPECT_EQ(parseHostPort(QString("192.168.1.50")), HP({"192.168.1.50", 9100}));
    EXPECT_EQ(parseHostPort(QString("10.0.0.7:9101")), HP({"10.0.0.7", 9101}));
    // A port that is not a number falls back to 9100, and the host keeps only the part before the
    // colon.
    EXPECT_EQ(parseHostPort(QString("10.0.0.5:abc")), HP({"10.0.0.5", 9100}));
    // With nothing before the colon the text is not split: the whole of it becomes the host and
    // the port is the default. That is why RestoresSavedPrinters expects "wifi :9100:9100" for it.
    EXPECT_EQ(parseHostPort(QString(":9100")), HP({":9100", 9100}));
    EXPECT_EQ(parseHostPort(QString("   ")), std::nullopt);
    EXPECT_EQ(parseHostPort(std::nullopt), std::nullopt);
}

// With no connection at all, sendData returns false without a printer log line, unlike a job
// refused during a cool-off, which is logged.
TEST_F(PrinterService, WithoutAnyPrinterNothingIsSentOrLogged) {
    auto s = service();
    EXPECT_FALSE(s->canPrint());
    EXPECT_FALSE(run(s->sendData("hello")));
    EXPECT_EQ(logged("[Printer]"), 0);
}

TEST_F(PrinterService, NetworkPrinterGetsEveryByteOfAJob) {
    LoopbackPrinter printer;
    auto s = service();
    // The spaces around the address are dropped before it is shown or saved, as the next checks
    // prove.
    ASSERT_TRUE(run(s->connectWifiPrinter(" 127.0.0.1 ", printer.port())));
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected);
    EXPECT_EQ(s->state().deviceName, QString("WiFi 127.0.0.1"));
    EXPECT_EQ(SettingsRepository().getSettings()->printerAddress, QString("127.0.0.1:%1").arg(printer.port()));
    EXPECT_EQ(SettingsRepository().getSettings()->printerType, "wifi");

    QByteArray job(300'000, '\0');
    // 7 shares no factor with 256, so the pattern runs through all 256 byte values, zero included,
    // before it repeats. At i = 37 the product 259 wraps to 3. A byte changed or dropped on the
    // way would show in the comparison.
    for (int i = 0; i < job.size(); ++i) job[i] = char(i * 7);
    EXPECT_TRUE(run(s->sendData(job)));
    EXPECT_TRUE(run(s->sendData(QByteArray())));  // an empty job still connects and closes
    // Lets pending events run, so that the printer has taken in the closed connections before its
    // jobs are counted.
    spin();
    ASSERT_EQ(printer.jobs().size(), 3);  // the connect test, the job, the empty job
    EXPECT_EQ(printer.jobs()[1], job);
    EXPECT_TRUE(printer.jobs()[2].isEmpty());
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected);  // the send path leaves the state alone
}

TEST_F(PrinterService, FailedMainConnectKeepsThePreviousPrinter) {
    LoopbackPrinter printer;
    int deadPort = 0;
    {
        // Borrows a port and gives it up again at the end of the block, which leaves a port number
        // with no listener behind it.
        LoopbackPrinter gone;
        deadPort = gone.port();
    }
    auto s = service();
    ASSERT_TRUE(run(s->connectWifiPrinter("127.0.0.1", printer.port())));
    EXPECT_FALSE(run(s->connectWifiPrinter("127.0.0.1", deadPort)));
    // The failed attempt changes the visible state only. The saved address and the connection used
    // for jobs stay with the first printer, so a disconnected status here does not mean that
    // sendData fails.
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::disconnected);
    EXPECT_EQ(s->state().errorMessage,
              QString("Could not reach printer at 127.0.0.1:%1. Check the IP, WiFi, and that it is on.").arg(deadPort));
    EXPECT_EQ(SettingsRepository().getSettings()->printerAddress, QString("127.0.0.1:%1").arg(printer.port()));
    EXPECT_EQ(s->printerDiagnostics(), QString("wifi 127.0.0.1:%1").arg(printer.port()));
    EXPECT_TRUE(run(s->sendData("still here")));
}

TEST_F(PrinterService, StalledPrinterIsUncertainAndCoolsOff) {
    LoopbackPrinter printer(LoopbackPrinter::Mode::stall);
    stored()->printerAddress = QString("127.0.0.1:%1").arg(printer.port());
    stored()->printerType = "wifi";
    auto s = service();
    // The service was built without restore, so this call is what picks up the address stored
    // above.
    run(s->autoReconnect());
    auto flags = std::make_shared<WriteFlags>();
    const QByteArray big(48 * 1024 * 1024, 'z');  // far beyond both socket buffers
    // Steps of 250 ms bring the stall limit closer in fewer rounds than the usual 10 ms.
    EXPECT_FALSE(run(s->sendData(big, {.flags = flags}), 250));
    // Some bytes have already left, so false alone would say too little: uncertain warns the
    // caller that sending the job again could print it twice.
    EXPECT_TRUE(flags->uncertain);
    EXPECT_EQ(logged("WiFi flush stalled (127.0.0.1) — the printer stopped accepting bytes"), 1);
    // This job is refused because of the stall before it. The cool-off is kept under a key of link
    // type, host and port.
    EXPECT_FALSE(run(s->sendData("next")));
    EXPECT_EQ(logged(QString("[Printer] fast-fail: wifi:127.0.0.1:%1 in cool-off (").arg(printer.port())), 1);
}

TEST_F(PrinterService, CoolOffRefusesJobsButNotProbes) {
    classic->connectAnswer = true;
    auto s = service();
    // A blank name is replaced by one made from the address.
    ASSERT_TRUE(run(s->connectClassicPrinter("00:11:22:33:44:55", "  ")));
    EXPECT_EQ(s->state().deviceName, QString("Printer 00:11:22:33:44:55"));
    // The first write fails, and with the reconnect failing as well, job "one" ends in a cool-off.
    classic->failWriteAt = 0;
    classic->connectAnswer = false;  // the reconnect fails too
    EXPECT_FALSE(run(s->sendData("one")));
    EXPECT_EQ(logged("[Printer] Classic reconnect failed (00:11:22:33:44:55)"), 1);
    // 10 s have passed and the log reports 15 s left, so the cool-off lasts about 25 s in all.
    clock->advance(10'000);
    EXPECT_FALSE(run(s->sendData("two")));
    EXPECT_EQ(logged("[Printer] fast-fail: spp:00:11:22:33:44:55 in cool-off (15s left)"), 1);
    // A probe goes out in spite of the cool-off, which makes it the way to find out early that the
    // printer is back.
    EXPECT_TRUE(run(s->sendData("probe", {.probe = true})));
    EXPECT_TRUE(run(s->sendData("three")));  // the probe's success ended the cool-off
    // Neither "one" nor "two" left a byte behind, so the refused jobs were not queued for later.
    EXPECT_EQ(classic->written(), QByteArray("probethree"));
}

TEST_F(PrinterService, ClassicWriteResumesWhereItBroke) {
    auto s = service();
    ASSERT_TRUE(run(s->connectClassicPrinter("00:11:22:33:44:55", "Counter")));
    const QByteArray job = textJob(400);
    // A reliable job goes at the gentle pace, so 400 bytes are cut into 120, 120, 120 and 40. The
    // fourth write, index 3, fails with 360 bytes already out, and only the last 40 are sent after
    // the reconnect.
    classic->failWriteAt = 3;  // after three chunks of 120 bytes
    auto flags = std::make_shared<WriteFlags>();
    EXPECT_TRUE(run(s->sendData(job, {.reliable = true, .flags = flags})));
    // The job succeeded and is still uncertain, so callers must read the flag apart from the
    // result.
    EXPECT_TRUE(flags->uncertain);
    EXPECT_EQ(logged("[Printer] Classic resuming at byte 360 of 400 — the printer already has the rest"), 1);
    EXPECT_EQ(classic->written(), job);

    classic->writes.clear();
    // failWriteAt is compared with this counter, so it has to start again from 0 for the next
    // failure to hit the first write.
    classic->writeCalls = 0;
    classic->failWriteAt = 0;  // fails before the first chunk: sent again from byte 0
    auto fresh = std::make_shared<WriteFlags>();
    EXPECT_TRUE(run(s->sendData(job, {.reliable = true, .flags = fresh})));
    EXPECT_FALSE(fresh->uncertain);
    EXPECT_EQ(classic->written(), job);
}

TEST_F(PrinterService, JobsOnOneConnectionNeverOverlapAndOthersRunOn) {
    auto s = service();
    ASSERT_TRUE(run(s->connectClassicPrinter("00:11:22:33:44:55", "Counter")));
    queue->installed = {"Kitchen"};
    ASSERT_TRUE(run(s->connectUsbKotPrinter("Kitchen", "kitchen")));
    testing_support::Gate gate;
    classic->hold = &gate;
    bool firstDone = false, secondDone = false, otherDone = false;
    // The coroutine takes what it needs as parameters and captures nothing. Parameters are kept in
    // the coroutine frame, while captures would live in the lambda object, which for the unnamed
    // lambda below is gone before the job ends.
    auto send = [](std::shared_ptr<PrinterServiceNotifier> s, QByteArray b, const PrintConn *t,
                   bool *done) -> QCoro::Task<> {
        auto sending = s->sendData(b, {.target = t});
        co_await sending;
        *done = true;
    };
    // The returned task is dropped, so both jobs are under way at once and the test follows them
    // through the flags. The flags are locals, which is why the test waits for the jobs before it
    // returns.
    send(s, "AAAA", nullptr, &firstDone);
    send(s, "BBBB", nullptr, &secondDone);
    // The station was paired as "kitchen" and is found as "KITCHEN": letter case does not matter.
    const PrintConn *station = s->kotConnFor(QString("KITCHEN"));
    ASSERT_NE(station, nullptr);
    bool stationSent = false;
    [](std::shared_ptr<PrinterServiceNotifier> s, const PrintConn *t, bool *done, bool *ok) -> QCoro::Task<> {
        auto sending = s->sendData("CCCC", {.target = t});
        *ok = co_await sending;
        *done = true;
    }(s, station, &otherDone, &stationSent);
    waitFor(otherDone);  // the queue job runs on a worker thread
    EXPECT_TRUE(otherDone);  // the station printer does not wait for the held main printer
    EXPECT_TRUE(stationSent);
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(classic->writeCalls, 1);  // the second job waits in the chain
    // Opens the gate for the first job; the second can start only when the first has finished, so
    // the bytes arrive in the order of the calls.
    gate.release();
    waitFor(secondDone);
    EXPECT_TRUE(firstDone && secondDone);
    EXPECT_EQ(classic->written(), QByteArray("AAAABBBB"));
    ASSERT_EQ(queue->jobsSeen().size(), 1);
    EXPECT_EQ(queue->jobsSeen()[0].second, QByteArray("CCCC"));
}

TEST_F(PrinterService, StuckWriteTimesOutUncertainAndItsLinkIsDropped) {
    auto s = service();
    ASSERT_TRUE(run(s->connectClassicPrinter("00:11:22:33:44:55", "Counter")));
    testing_support::Gate never;
    classic->hold = &never;
    auto flags = std::make_shared<WriteFlags>();
    // The gate stays shut, so only the time limit can end this job. Steps of 1'000 ms reach the 60
    // s in about 60 rounds.
    EXPECT_FALSE(run(s->sendData("stuck", {.flags = flags}), 1'000));
    EXPECT_TRUE(flags->uncertain);
    EXPECT_EQ(logged("[Printer] write timed out on spp:00:11:22:33:44:55 after 60s (5 bytes)"), 1);
    EXPECT_GE(classic->disconnects, 1);
    // The fake must let go of the gate before the gate goes out of scope. The release then frees
    // the write that still waits on it.
    classic->hold = nullptr;
    never.release();
}

TEST_F(PrinterService, ClassicKeepAliveTicksThroughTheSendPath) {
    auto s = service();
    ASSERT_TRUE(run(s->connectClassicPrinter("00:11:22:33:44:55", "Counter")));
    // An idle classic connection gets one zero byte every 20 s.
    clock->advance(20'000);
    spin();
    ASSERT_EQ(classic->writes.size(), 1);
    EXPECT_EQ(classic->writes[0], QByteArray(1, '\0'));
    clock->advance(20'000);
    spin();
    EXPECT_EQ(classic->writes.size(), 2);
    queue->installed = {"Receipt"};
    ASSERT_TRUE(run(s->connectUsbPrinter("Receipt")));
    EXPECT_GE(classic->disconnects, 1);
    // Three intervals pass at once, so a timer left running would show up as extra writes.
    clock->advance(60'000);
    spin();
    EXPECT_EQ(classic->writes.size(), 2);  // stopped with the classic printer
}

// A fresh service is built for each case after the settings are changed, because the saved printer
// is read during the restore.
TEST_F(PrinterService, RestoresSavedPrinters) {
    struct Case {
        QString address, type, diagnostics;
    } cases[] = {
        {"192.168.1.50", "wifi", "wifi 192.168.1.50:9100"},
        {"10.0.0.7:9101", "wifi", "wifi 10.0.0.7:9101"},
        {"10.0.0.5:abc", "wifi", "wifi 10.0.0.5:9100"},
        {":9100", "wifi", "wifi :9100:9100"},
        {"   ", "wifi", "no printer"},
        {"EPSON TM-T82", "usb", "usb-RAW EPSON TM-T82"},
        {"00:11:22:33:44:55", "classic", "classic-SPP 00:11:22:33:44:55"},
    };
    for (const auto &c : cases) {
        stored()->printerAddress = c.address;
        stored()->printerName = "Saved";
        stored()->printerType = c.type;
        auto s = service(true);
        spin();
        EXPECT_EQ(s->printerDiagnostics(), c.diagnostics) << c.address.toStdString();
    }
    stored()->printerAddress = std::nullopt;
    auto idle = service(true);
    spin();
    EXPECT_EQ(idle->state().status, PrinterConnectionStatus::disconnected);
    EXPECT_TRUE(idle->state().connectedCounters.isEmpty());
}

TEST_F(PrinterService, RestoresStationPrinters) {
    // Each entry holds station, name, address and type. Grill is left out for its blank address,
    // and dessert with type bluetooth is not restored. Tandoor has no printer of its own, so it
    // counts as a connected counter but not as a station, even while no main printer exists.
    stored()->kotPrinters = {
        {"bar", "WiFi 10.0.0.9", "10.0.0.9:9100", "wifi"},
        {"grill", "", "  ", "usb"},
        {"dessert", "BT", "AA:BB", "bluetooth"},
        {"tandoor", "Main printer", "", "main"},
        {" kitchen ", "Kitchen", " Kitchen Queue ", "usb"},
    };
    auto s = service(true);
    spin();
    EXPECT_EQ(s->kotStations(), QStringList({"BAR", "KITCHEN"}));
    EXPECT_EQ(s->state().connectedCounters, QStringList({"BAR", "KITCHEN", "TANDOOR"}));
    EXPECT_FALSE(s->hasMain());
    EXPECT_EQ(s->printerDiagnostics(), "counter x2");
}

TEST_F(PrinterService, ResumeRetriesAtMostEveryTwentySeconds) {
    stored()->printerAddress = "00:11:22:33:44:55";
    stored()->printerType = "classic";
    classic->connectAnswer = false;
    auto s = service(true);
    spin();
    EXPECT_FALSE(s->canPrint());
    // The failed restore does not count against the limit, so this first retry runs at once.
    run(s->reconnectIfIdle());
    EXPECT_EQ(logged("[Printer] resume: saved printer not connected — retrying"), 1);
    clock->advance(10'000);
    run(s->reconnectIfIdle());
    EXPECT_EQ(logged("[Printer] resume: saved printer not connected — retrying"), 1);
    // 10 s + 10 s make the 20 s after which another attempt is allowed.
    clock->advance(10'000);
    classic->connectAnswer = true;
    run(s->reconnectIfIdle());
    EXPECT_EQ(logged("[Printer] resume: saved printer not connected — retrying"), 2);
    EXPECT_TRUE(s->canPrint());
    EXPECT_EQ(s->state().status, PrinterConnectionStatus::connected);
}

TEST_F(PrinterService, StationPairingRules) {
    auto s = service();
    // A name missing from a list that has entries is refused, since the list is then known to
    // work.
    queue->installed = {"Bar Printer"};
    EXPECT_FALSE(run(s->connectUsbKotPrinter("Gone Printer", "bar")));
    EXPECT_EQ(s->state().errorMessage, QString("\"Gone Printer\" is no longer installed on this PC."));
    queue->installed.clear();  // listing failed or nothing listed: pairing goes through
    EXPECT_TRUE(run(s->connectUsbKotPrinter("Gone Printer", "bar")));

    EXPECT_TRUE(run(s->connectMainKotPrinter(" grill ")));
    EXPECT_EQ(s->state().connectedCounters, QStringList({"BAR", "GRILL"}));
    LoopbackPrinter grill;
    // Pairing a station again replaces its entry in place: GRILL moves from the main printer to
    // its own, and the list still has two entries with GRILL second.
    EXPECT_TRUE(run(s->connectWifiKotPrinter("127.0.0.1", grill.port(), "GRILL")));
    EXPECT_EQ(s->state().connectedCounters, QStringList({"BAR", "GRILL"}));
    const auto entries = SettingsRepository().getSettings()->kotPrinters;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].type, "wifi");
    EXPECT_EQ(entries[1].address, QString("127.0.0.1:%1").arg(grill.port()));
    EXPECT_EQ(connKey(s->kotConnFor(QString("grill"))), QString("wifi:127.0.0.1:%1").arg(grill.port()));

    auto le = std::make_shared<FakeLeDevice>();
    EXPECT_TRUE(run(s->connectKotPrinter(le, "dessert")));
    EXPECT_EQ(connKey(s->kotConnFor(QString("DESSERT"))), "ble:AA:BB:CC:DD:EE:FF");
    run(s->disconnectKotPrinter("dessert"));
    EXPECT_EQ(le->disconnects, 1);
    EXPECT_EQ(s->state().connectedCounters, QStringList({"BAR", "GRILL"}));
}

TEST_F(PrinterService, LeChunksFollowTheMtuAndRetryWithTheOtherWrite) {
    auto s = service();
    auto le = std::make_shared<FakeLeDevice>();
    // A write can carry the MTU less 3 bytes, here 185 - 3 = 182.
    le->mtu = 185;
    ASSERT_TRUE(run(s->connectKotPrinter(le, "BAR")));
    le->failFirstOption = 1;
    EXPECT_TRUE(run(s->sendData(textJob(500), {.target = s->kotConnFor(QString("BAR")), .reliable = true})));
    // gentle: the 182-byte MTU payload is capped at 100
    ASSERT_EQ(le->chunks.size(), 5);
    EXPECT_EQ(le->chunks[0].size(), 100);
    // Five chunks and five flags: the second chunk went through with response, and those after it
    // start without response again, so one failed write does not change the rest of the job.
    EXPECT_EQ(le->withResponse, QList<bool>({false, true, false, false, false}));
}

TEST_F(PrinterService, PairedClassicPrintersKeepThoseWithAnAddress) {
    auto s = service();
    classic->paired = {{"00:11", "A"}, {"", "nameless"}};
    EXPECT_EQ(run(s->pairedClassicPrinters()), QList<PairedPrinter>({{"00:11", "A"}}));
    // An exception from the link ends as an empty list and a log line, so callers need no handler.
    classic->pairedThrows = true;
    EXPECT_TRUE(run(s->pairedClassicPrinters()).isEmpty());
    EXPECT_EQ(logged("[Printer] pairedBluetooths failed: dbus down"), 1);
}

TEST_F(PrinterService, ScriptedNetworkLinkRecordsJobsForCallers) {
    auto network = std::make_shared<FakeNetworkLink>();
    auto s = std::make_shared<PrinterServiceNotifier>(PrinterLinks{network, nullptr, nullptr, nullptr}, false);
    network->reachable = false;
    EXPECT_FALSE(run(s->connectWifiPrinter("10.0.0.7", 9100)));
    network->reachable = true;
    ASSERT_TRUE(run(s->connectWifiPrinter("10.0.0.7", 9100)));
    EXPECT_TRUE(run(s->printBill(tableBill(), spiceRoute())));
    // Only the bill is recorded. This fake does not count the connect test as a job, while
    // LoopbackPrinter does.
    ASSERT_EQ(network->jobs.size(), 1);
    EXPECT_EQ(network->jobs[0].first, "10.0.0.7:9100");
    network->sendFails = true;
    // Makes sure the job reaches the link, so that the logged reason is the link's own and not a
    // cool-off.
    PrinterServiceNotifier::resetCoolOffForTests();
    EXPECT_FALSE(run(s->sendData("x")));
    EXPECT_EQ(logged("[Printer] WiFi send failed (10.0.0.7:9100): Connection refused"), 1);
}

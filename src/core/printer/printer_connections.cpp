// Making, restoring and dropping printer connections, and the lists the settings screens show.

#include "core/database/repositories/settings_repository.h"
#include "core/printer/printer_service_notifier.h"
#include "core/utils/async.h"
#include "core/utils/background_worker.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

namespace {

// The one form in which station names are stored and compared: " bar " becomes BAR. A blank name
// becomes empty, which the connect methods refuse.
QString stationOf(const QString &station) { return station.trimmed().toUpper(); }

PrinterState::Changes statusOnly(PrinterConnectionStatus status) { return {.status = status}; }

}  // namespace

// With restore set, autoReconnect starts inside the constructor and runs up to its first real
// wait, so the links it reads must already be in place; the initializer list sees to that.
PrinterServiceNotifier::PrinterServiceNotifier(PrinterLinks links, bool restore, JoinLinkFor joinLinkFor)
    : StateNotifier(PrinterState{}), links_(std::move(links)), joinLinkFor_(std::move(joinLinkFor)) {
    if (restore) async::fireAndForget(autoReconnect(), QStringLiteral("Printer"));
}

PrinterServiceNotifier::~PrinterServiceNotifier() { stopSppKeepAlive(); }

// Stops a scan only if scanning_ says one was begun here, and does not wait for it to end.
void PrinterServiceNotifier::dispose() {
    if (scanning_ && links_.le) async::fireAndForget(links_.le->stopScan(), QStringLiteral("Printer"));
    scanning_ = false;
    stopSppKeepAlive();
}

// The first connection set wins, in the order classic, system queue, network, LE. The pointer
// leads into a member and is good only until that connection is replaced or dropped.
const PrintConn *PrinterServiceNotifier::mainConn() const {
    if (sppConn_) return &*sppConn_;
    if (usbConn_) return &*usbConn_;
    if (wifiConn_) return &*wifiConn_;
    if (leConn_) return &*leConn_;
    return nullptr;
}

// Counter printers count as well as the main one, so a notifier with a USB main printer and one
// network counter printer answers true.
bool PrinterServiceNotifier::usesNetworkPrinter() const {
    if (wifiConn_) return true;
    for (const auto &[station, conn] : kotConns_) {
        if (conn.wifi) return true;
    }
    return false;
}

// With keepConnected the status goes back to what canPrint says, so a failed reprint does not put
// a usable printer in error.
PrinterConnectionStatus PrinterServiceNotifier::failStatus(bool keepConnected) const {
    if (!keepConnected) return PrinterConnectionStatus::error;
    return canPrint() ? PrinterConnectionStatus::connected : PrinterConnectionStatus::disconnected;
}

QStringList PrinterServiceNotifier::kotStations() const {
    QStringList keys;
    for (const auto &[station, conn] : kotConns_) keys.append(station);
    return keys;
}

// Stations with their own printer come first, then those routed to the main printer; a station in
// both lists appears once.
QStringList PrinterServiceNotifier::countersList() const {
    QStringList counters = kotStations();
    for (const QString &s : routedToMain_) {
        if (!counters.contains(s)) counters.append(s);
    }
    return counters;
}

// Expects a station already passed through stationOf, since keys are compared exactly. A known
// station keeps its place in the list and a new one goes to the end. The place matters: kotConnFor
// falls back to the first entry when there is no KITCHEN.
void PrinterServiceNotifier::putKotConn(const QString &station, PrintConn conn) {
    for (auto &[key, existing] : kotConns_) {
        if (key == station) {
            existing = std::move(conn);
            return;
        }
    }
    kotConns_.emplace_back(station, std::move(conn));
}

// The keep-alive stops first so that it does not go on for a link being closed. The disconnect is
// not waited for, but sppConn_ is empty on return, so mainConn no longer offers it.
void PrinterServiceNotifier::dropClassicMain() {
    stopSppKeepAlive();
    if (sppConn_ && links_.classic) async::fireAndForget(links_.classic->disconnect(), QStringLiteral("Printer"));
    sppConn_.reset();
}

// Closes the device in the background and forgets it at once, as dropClassicMain does for the
// classic link.
void PrinterServiceNotifier::dropLeMain() {
    if (leConn_ && leConn_->device) async::fireAndForget(leConn_->device->disconnect(), QStringLiteral("Printer"));
    leConn_.reset();
}

// Replaces the whole main connection, so that one kind remains. The classic link is closed only
// when no classic connection is passed in, because a passed one stands for the link that is open.
// LE is always dropped and has no parameter: set leConn_ after this call, not before. Three empty
// arguments leave no main printer.
void PrinterServiceNotifier::setMainConn(std::optional<PrintConn> wifi, std::optional<PrintConn> spp,
                                         std::optional<PrintConn> usb) {
    if (!spp) dropClassicMain();
    dropLeMain();
    wifiConn_ = std::move(wifi);
    sppConn_ = std::move(spp);
    usbConn_ = std::move(usb);
}

// Restores the saved main printer first, then the counter printers, then the routing list. A main
// printer that cannot be opened does not stop the rest. The connection members are set before the
// state is updated, so whoever reacts to connected finds a connection to use.
QCoro::Task<> PrinterServiceNotifier::autoReconnect() {
    std::weak_ptr<int> life = life_;
    const auto settings = SettingsRepository().getSettings();
    const QString address = settings->printerAddress.value_or(QString());
    // With neither a main address nor a counter printer saved, the state is left as it is.
    if (address.isEmpty() && settings->kotPrinters.empty()) co_return;

    // Called only after a connection member has been set. It captures the locals by reference, so
    // it must not be kept beyond this coroutine.
    auto restored = [&] {
        update({.status = PrinterConnectionStatus::connected,
                .deviceName = setText(settings->printerName),
                .deviceAddress = setText(settings->printerAddress)});
    };
    if (!address.isEmpty()) {
        const QString type = settings->printerType;
        if (type == QLatin1String("usb")) {
            // Queue and network printers are recorded without being contacted, so connected here
            // means known, not reached. A printer that is switched off shows up at the first send.
            usbConn_ = PrintConn::systemQueue(address);
            restored();
        } else if (type == QLatin1String("wifi")) {
            if (auto hp = parseHostPort(address)) {
                wifiConn_ = PrintConn::network(hp->first, hp->second);
                restored();
            }
        } else if (type == QLatin1String("classic")) {
            try {
                auto link = links_.classic;
                // The permission must have been granted already; without it the main printer is
                // passed over and the counter printers below are still restored.
                if (link && link->connectPermissionGranted()) {
                    auto openedStep = link->connect(address);
                    const bool opened = co_await openedStep;
                    if (life.expired()) co_return;
                    if (opened) {
                        sppConn_ = PrintConn::bluetoothClassic(address);
                        startSppKeepAlive();
                        restored();
                    }
                }
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[Printer] Classic auto-reconnect failed: %1").arg(utils::errorText(e)));
            }
            // An exception caught above may have come out of the wait, so the check is repeated
            // before members are touched.
            if (life.expired()) co_return;
        } else {
            // Other types, such as the bluetooth of a saved LE printer, get their name and address
            // shown while no connection is opened and the status stays.
            update({.deviceName = setText(settings->printerName), .deviceAddress = setText(settings->printerAddress)});
        }
    }

    // Network entries go in before queue entries, whatever the saved order. With BAR on USB saved
    // before GRILL on WiFi, an empty list becomes GRILL, BAR, and GRILL is then the fallback when
    // there is no KITCHEN.
    for (const KotPrinter &p : settings->kotPrinters) {
        if (!p.isWifi()) continue;
        if (auto hp = parseHostPort(p.address)) putKotConn(stationOf(p.counter), PrintConn::network(hp->first, hp->second));
    }
    for (const KotPrinter &p : settings->kotPrinters) {
        if (p.isUsb() && !p.address.trimmed().isEmpty()) {
            putKotConn(stationOf(p.counter), PrintConn::systemQueue(p.address.trimmed()));
        }
    }
    // Rebuilt from the settings rather than added to, so a station no longer routed to the main
    // printer does not linger.
    routedToMain_.clear();
    for (const KotPrinter &p : settings->kotPrinters) {
        const QString station = stationOf(p.counter);
        if (p.isMain() && !routedToMain_.contains(station)) routedToMain_.append(station);
    }
    if (!kotConns_.empty() || !routedToMain_.isEmpty()) update({.connectedCounters = countersList()});
}

QCoro::Task<> PrinterServiceNotifier::retryAutoConnect() {
    auto restoring = autoReconnect();
    co_await restoring;
}

// Does nothing while a printer is usable and shown as connected. Otherwise it restores the saved
// printers, at most once per kResumeRetryMs.
QCoro::Task<> PrinterServiceNotifier::reconnectIfIdle() {
    if (canPrint() && state().status == PrinterConnectionStatus::connected) co_return;
    const int64_t now = Clock::instance().elapsedMs();
    // The optional is empty until the first try, so that one is never held back.
    if (lastResumeRetryMs_ && now - *lastResumeRetryMs_ < kResumeRetryMs) co_return;
    // Noted before the attempt, so a second call during a slow reconnect is held back too, and a
    // failed try also counts.
    lastResumeRetryMs_ = now;
    logLine(QStringLiteral("[Printer] resume: saved printer not connected — retrying"));
    {
        auto step = autoReconnect();
        co_await step;
    }
}

// Goes through support, switching the adapter on and then the scan itself; a failure on the way
// ends in an error status. The results reach the state through a callback while this coroutine
// waits.
QCoro::Task<> PrinterServiceNotifier::startScan() {
    std::weak_ptr<int> life = life_;
    logLine(QStringLiteral("[Printer] startScan: requesting permissions"));
    // Desktop platforms grant Bluetooth use to every application.
    auto le = links_.le;
    bool on = false;
    if (le) {
        try {
            auto asking = le->isSupported();
            if (!co_await asking) {
                if (life.expired()) co_return;
                update({.status = PrinterConnectionStatus::error,
                        .errorMessage = setText(QStringLiteral("This device does not support Bluetooth Low Energy."))});
                logLine(QStringLiteral("[Printer] startScan: adapter not on, aborting"));
                co_return;
            }
        } catch (const std::exception &e) {
            // A failed support query is not taken as a no: the code goes on and lets turnOn
            // decide.
            logLine(QStringLiteral("[Printer] isSupported threw: %1").arg(utils::errorText(e)));
        }
        if (life.expired()) co_return;
        try {
            logLine(QStringLiteral("[Printer] adapterStateNow: %1").arg(le->adapterState()));
            {
                auto step = le->turnOn(6'000);
                co_await step;
            }
            // Reached only when turnOn returned without throwing, so that alone counts as the
            // adapter being on.
            on = true;
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[Printer] turnOn failed: %1").arg(utils::errorText(e)));
        }
        if (life.expired()) co_return;
    }
    // Also covers the case of no LE link at all, where on was never set.
    if (!on) {
        update({.status = PrinterConnectionStatus::error,
                .errorMessage = setText(QStringLiteral("Please turn on Bluetooth to find your printer."))});
        logLine(QStringLiteral("[Printer] startScan: adapter not on, aborting"));
        co_return;
    }
    try {
        // The old error and the devices of an earlier scan are cleared before new results come in.
        update({.status = PrinterConnectionStatus::scanning,
                .errorMessage = setText(std::nullopt),
                .discoveredDevices = QList<LeScanResult>{}});
        // A scan begun earlier is stopped first, so two do not overlap.
        if (scanning_) {
            auto stopping = le->stopScan();
            co_await stopping;
        }
        if (life.expired()) co_return;
        scanning_ = true;
        logLine(QStringLiteral("[Printer] startScan: beginning BLE scan (10s)"));
        auto scanning = le->startScan(
            10,
            [this, life](QList<LeScanResult> results) {
                // The scan can still deliver after the notifier has been destroyed, so the
                // callback holds life and checks it before using this.
                if (life.expired()) return;
                QList<LeScanResult> shown;
                for (const auto &r : results) {
                    if (!r.name.trimmed().isEmpty()) shown.append(r);  // nameless beacons are no printers
                }
                // The shown list is replaced with each delivery, not added to, so a repeated
                // device does not pile up.
                update({.discoveredDevices = shown});
            },
            [this, life](QString error) {
                if (life.expired()) return;
                logLine(QStringLiteral("[Printer] scan stream error: %1").arg(error));
                update({.status = PrinterConnectionStatus::error, .errorMessage = setText(formatError(error))});
            });
        co_await scanning;
        if (life.expired()) co_return;
        update(statusOnly(PrinterConnectionStatus::disconnected));
    } catch (const std::exception &e) {
        if (life.expired()) co_return;
        logLine(QStringLiteral("[Printer] startScan exception: %1\n").arg(utils::errorText(e)));
        update({.status = PrinterConnectionStatus::error, .errorMessage = setText(formatError(utils::errorText(e)))});
    }
}

// A scan that fails to stop is only logged, and scanning_ is cleared all the same, so the next
// startScan does not try to stop it again.
QCoro::Task<> PrinterServiceNotifier::stopScan() {
    std::weak_ptr<int> life = life_;
    try {
        if (links_.le) {
            auto stopping = links_.le->stopScan();
            co_await stopping;
        }
    } catch (...) {
        logLine(QStringLiteral("[Printer] scan not stopped: %1").arg(describeError(std::current_exception())));
    }
    if (life.expired()) co_return;
    scanning_ = false;
    update(statusOnly(PrinterConnectionStatus::disconnected));
}

// The last step of connecting a main printer: saves it for autoReconnect, then announces it. The
// type text must be one that autoReconnect compares with, as it picks the branch there. If saving
// throws, the exception goes on to the caller and the state is not updated. False means the
// notifier was destroyed during the save.
QCoro::Task<bool> PrinterServiceNotifier::storeMain(QString address, QString name, QString type) {
    std::weak_ptr<int> life = life_;
    {
        auto step = SettingsRepository().updatePrinter(address, name, type);
        co_await step;
    }
    if (life.expired()) co_return false;
    update({.status = PrinterConnectionStatus::connected,
            .deviceName = setText(name),
            .deviceAddress = setText(address),
            .errorMessage = setText(std::nullopt)});
    co_return true;
}

// Without a network link the answer is false, the same as for a printer that does not respond
// within kProbeMs.
QCoro::Task<bool> PrinterServiceNotifier::reaches(QString host, int port) {
    if (!links_.network) co_return false;
    auto probing = links_.network->probe(host, port, kProbeMs);
    co_return co_await std::move(probing);
}

// The printer is probed before anything is replaced, so a wrong host or port leaves the previous
// main connection in place. A blank host returns false with the state untouched.
QCoro::Task<bool> PrinterServiceNotifier::connectWifiPrinter(QString host, int port) {
    std::weak_ptr<int> life = life_;
    host = host.trimmed();
    if (host.isEmpty()) co_return false;
    update({.status = PrinterConnectionStatus::connecting, .errorMessage = setText(std::nullopt)});
    auto probing = reaches(host, port);
    const bool reached = co_await std::move(probing);
    if (life.expired()) co_return false;
    if (!reached) {
        update({.status = kotConns_.empty() ? PrinterConnectionStatus::disconnected : PrinterConnectionStatus::connected,
                .errorMessage = setText(
                    QStringLiteral("Could not reach printer at %1:%2. Check the IP, WiFi, and that it is on.")
                        .arg(host)
                        .arg(port))});
        co_return false;
    }
    // Only now is the old main printer let go, with its classic or LE link closed if it had one.
    setMainConn(PrintConn::network(host, port), std::nullopt, std::nullopt);
    // Saved in the form parseHostPort reads back: host printer and port 9101 become
    // "printer:9101", and the next start splits it into the same two values.
    const QString address = QStringLiteral("%1:%2").arg(host).arg(port);
    const QString name = QStringLiteral("WiFi ") + host;
    auto storing = storeMain(address, name, QStringLiteral("wifi"));
    co_return co_await storing;
}

// Opens the link first and lets go of the other kinds of main printer only when that has worked.
// Opening can fail by returning false or by throwing; either way the error is shown and the result
// is false.
QCoro::Task<bool> PrinterServiceNotifier::connectClassicPrinter(QString address, QString name) {
    std::weak_ptr<int> life = life_;
    address = address.trimmed();
    if (address.isEmpty()) co_return false;
    update({.status = PrinterConnectionStatus::connecting, .errorMessage = setText(std::nullopt)});
    const auto failedStatus = [this] {
        return kotConns_.empty() ? PrinterConnectionStatus::disconnected : PrinterConnectionStatus::connected;
    };
    try {
        bool opened = false;
        if (links_.classic) {
            auto connecting = links_.classic->connect(address);
            opened = co_await connecting;
        }
        if (life.expired()) co_return false;
        if (!opened) {
            update({.status = failedStatus(),
                    .errorMessage = setText(QStringLiteral("Could not connect to %1. Make sure it is ON and paired in "
                                                           "Android Settings → Bluetooth.")
                                                .arg(name))});
            co_return false;
        }
    } catch (const std::exception &e) {
        if (life.expired()) co_return false;
        logLine(QStringLiteral("[Printer] classic connect failed: %1").arg(utils::errorText(e)));
        update(
            {.status = failedStatus(),
             .errorMessage = setText(QStringLiteral("Classic connect failed: ") + formatError(utils::errorText(e)))});
        co_return false;
    }
    // The new connection uses the link that was just opened, so dropClassicMain must not be called
    // here: its disconnect would close that link. The other kinds are cleared one by one instead.
    wifiConn_.reset();
    usbConn_.reset();
    dropLeMain();
    // The keep-alive is stopped before the address changes and started after, so it does not run
    // across the switch.
    stopSppKeepAlive();
    sppConn_ = PrintConn::bluetoothClassic(address);
    startSppKeepAlive();
    // A blank name is replaced with "Printer " and the address, so the screen has something to
    // show.
    const QString shown = name.trimmed().isEmpty() ? QStringLiteral("Printer ") + address : name.trimmed();
    auto storing = storeMain(address, shown, QStringLiteral("classic"));
    co_return co_await storing;
}

// A queue is not probed, so the switch takes place at once. The queue's name is saved as both
// address and name, because autoReconnect rebuilds the connection from the address.
QCoro::Task<bool> PrinterServiceNotifier::connectUsbPrinter(QString printerName) {
    std::weak_ptr<int> life = life_;
    printerName = printerName.trimmed();
    if (printerName.isEmpty()) co_return false;
    setMainConn(std::nullopt, std::nullopt, PrintConn::systemQueue(printerName));
    auto storing = storeMain(printerName, printerName, QStringLiteral("usb"));
    co_return co_await storing;
}

// Lets go of the main printer at once and then clears the saved one, so autoReconnect does not
// bring it back. Counter printers stay connected. If saving fails, the connection is gone all the
// same and the error is shown.
QCoro::Task<> PrinterServiceNotifier::disconnect() {
    std::weak_ptr<int> life = life_;
    try {
        setMainConn(std::nullopt, std::nullopt, std::nullopt);
        {
            auto step = SettingsRepository().updatePrinter(std::nullopt, std::nullopt, QStringLiteral("bluetooth"));
            co_await step;
        }
        if (life.expired()) co_return;
        // A fresh state wipes the name, address and error together. Only kotStations is filled in,
        // not countersList, since stations routed to the main printer have just lost it.
        PrinterState next;
        next.connectedCounters = kotStations();
        setState(next);
    } catch (const std::exception &e) {
        if (life.expired()) co_return;
        logLine(QStringLiteral("[Printer] disconnect failed: %1").arg(utils::errorText(e)));
        update({.status = PrinterConnectionStatus::error, .errorMessage = setText(formatError(utils::errorText(e)))});
    }
}

// Keeps one saved entry per station. Names are compared through stationOf, so an older "bar "
// gives way to BAR, and the new entry goes to the end of the list.
QCoro::Task<> PrinterServiceNotifier::storeKotEntry(KotPrinter entry) {
    auto list = SettingsRepository().getSettings()->kotPrinters;
    const QString station = stationOf(entry.counter);
    std::erase_if(list, [&](const KotPrinter &p) { return stationOf(p.counter) == station; });
    list.push_back(std::move(entry));
    {
        auto step = SettingsRepository().updateKotPrinters(std::move(list));
        co_await step;
    }
}

// Routes a station to whichever printer is the main one at the time of printing, so the saved
// entry has an empty address and no main printer needs to be connected now. The station's own
// connection is removed, which keeps a station in one of the two lists.
QCoro::Task<bool> PrinterServiceNotifier::connectMainKotPrinter(QString station) {
    std::weak_ptr<int> life = life_;
    station = stationOf(station);
    if (station.isEmpty()) co_return false;
    if (!routedToMain_.contains(station)) routedToMain_.append(station);
    std::erase_if(kotConns_, [&](const auto &entry) { return entry.first == station; });
    {
        auto step = storeKotEntry(KotPrinter{station, QStringLiteral("Main printer"), QString(), QStringLiteral("main")});
        co_await step;
    }
    if (life.expired()) co_return false;
    update({.errorMessage = setText(std::nullopt), .connectedCounters = countersList()});
    co_return true;
}

// Assigns an installed system printer to a station. As in the other counter methods, memory is
// changed first and the settings second, and only then does the screen get the new list of
// counters.
QCoro::Task<bool> PrinterServiceNotifier::connectUsbKotPrinter(QString printerName, QString station) {
    std::weak_ptr<int> life = life_;
    printerName = printerName.trimmed();
    station = stationOf(station);
    if (printerName.isEmpty() || station.isEmpty()) co_return false;
    auto installedStep = listUsbPrinters();
    const QStringList installed = co_await installedStep;
    if (life.expired()) co_return false;
    // An empty list can also mean that listing failed or took too long, so it does not refuse the
    // name. Only a list that has printers but not this one does.
    if (!installed.isEmpty() && !installed.contains(printerName)) {
        update({.errorMessage = setText(QStringLiteral("\"%1\" is no longer installed on this PC.").arg(printerName))});
        co_return false;
    }
    putKotConn(station, PrintConn::systemQueue(printerName));
    // Without this kotConnFor would go on choosing the main printer, as it looks at the routing
    // list before the station's own connection.
    routedToMain_.removeAll(station);
    {
        auto step = storeKotEntry(KotPrinter{station, printerName, printerName, QStringLiteral("usb")});
        co_await step;
    }
    if (life.expired()) co_return false;
    update({.errorMessage = setText(std::nullopt), .connectedCounters = countersList()});
    co_return true;
}

// Probes before assigning, so a station keeps its present printer when the new one is out of
// reach. In that case only the error text changes and the status is left alone, since the main
// printer is not concerned.
QCoro::Task<bool> PrinterServiceNotifier::connectWifiKotPrinter(QString host, int port, QString station) {
    std::weak_ptr<int> life = life_;
    host = host.trimmed();
    station = stationOf(station);
    if (host.isEmpty() || station.isEmpty()) co_return false;
    auto probing = reaches(host, port);
    const bool reached = co_await std::move(probing);
    if (life.expired()) co_return false;
    if (!reached) {
        update({.errorMessage =
                    setText(QStringLiteral("Could not reach %1 printer at %2:%3.").arg(station, host).arg(port))});
        co_return false;
    }
    putKotConn(station, PrintConn::network(host, port));
    routedToMain_.removeAll(station);
    auto storing = storeKotEntry(KotPrinter{station, QStringLiteral("WiFi ") + host,
                                            QStringLiteral("%1:%2").arg(host).arg(port), QStringLiteral("wifi")});
    co_await storing;
    if (life.expired()) co_return false;
    update({.errorMessage = setText(std::nullopt), .connectedCounters = countersList()});
    co_return true;
}

// Opens an LE printer for either role and returns a connection ready to write to, or nothing when
// a step fails. It changes no member of the notifier, so the caller decides what the connection
// becomes and which error is shown.
QCoro::Task<std::optional<PrintConn>> PrinterServiceNotifier::openLeDevice(std::shared_ptr<LePrinterDevice> device) {
    std::weak_ptr<int> life = life_;
    try {
        {
            auto step = device->connect();
            co_await step;
        }
        int mtu = 200;
        // A refused size request is no reason to give up: 200 is used instead, the same value a
        // PrintConn starts with.
        try {
            auto mtuStep = device->requestMtu(512);
            mtu = co_await mtuStep;
        } catch (const std::exception &) {
            mtu = 200;
        }
        auto writableStep = device->discoverWritableCharacteristics();
        const QStringList writable = co_await writableStep;
        // The steps before this touch only the device and locals, so this is the first place where
        // the check is needed.
        if (life.expired()) co_return std::nullopt;
        QString characteristic;
        // A characteristic set in the settings comes first, but only if this device has it.
        // Otherwise the first writable one is taken, so the order of the discovered list decides.
        const QString locked = SettingsRepository().getSettings()->printerWriteCharUuid.trimmed();
        if (!locked.isEmpty()) {
            auto looking = device->hasCharacteristic(locked);
            if (co_await looking) {
                characteristic = locked;
            } else {
                logLine(QStringLiteral("[Printer] locked char %1 not found — falling back to scoring").arg(locked));
            }
        }
        if (characteristic.isEmpty() && !writable.isEmpty()) characteristic = writable.first();
        if (life.expired()) co_return std::nullopt;
        // With nothing to write to, the device is of no use for printing, so its link is closed
        // before giving up.
        if (characteristic.isEmpty()) {
            {
                auto step = device->disconnect();
                co_await step;
            }
            co_return std::nullopt;
        }
        co_return PrintConn::bluetoothLe(device, characteristic, mtu);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Printer] LE connect failed: %1").arg(utils::errorText(e)));
        co_return std::nullopt;
    }
}

// Opens the device first and replaces the main printer only on success. A missing device returns
// false with the state untouched.
QCoro::Task<bool> PrinterServiceNotifier::connectLePrinter(std::shared_ptr<LePrinterDevice> device) {
    std::weak_ptr<int> life = life_;
    if (!device) co_return false;
    update({.status = PrinterConnectionStatus::connecting, .errorMessage = setText(std::nullopt)});
    auto opening = openLeDevice(device);
    std::optional<PrintConn> conn = co_await opening;
    if (life.expired()) co_return false;
    const QString name = device->name().trimmed();
    const QString address = device->identifier();
    if (!conn) {
        // The previous main printer stays.
        update({.status = hasMain() || !kotConns_.empty() ? PrinterConnectionStatus::connected
                                                          : PrinterConnectionStatus::disconnected,
                .errorMessage = setText(QStringLiteral("Could not connect to %1. Make sure it is on and nearby.")
                                            .arg(name.isEmpty() ? address : name))});
        co_return false;
    }
    // The order matters: setMainConn clears leConn_, so the new connection is stored only after
    // it.
    setMainConn(std::nullopt, std::nullopt, std::nullopt);
    leConn_ = std::move(conn);
    const QString shown = name.isEmpty() ? QStringLiteral("Printer ") + address : name;
    auto storing = storeMain(address, shown, QStringLiteral("bluetooth"));
    co_return co_await storing;
}

// The LE counterpart of the other counter methods: a station keeps its previous printer and
// routing if the device cannot be opened.
QCoro::Task<bool> PrinterServiceNotifier::connectKotPrinter(std::shared_ptr<LePrinterDevice> device, QString station) {
    std::weak_ptr<int> life = life_;
    station = stationOf(station);
    if (station.isEmpty() || !device) co_return false;
    auto opening = openLeDevice(device);
    std::optional<PrintConn> conn = co_await opening;
    if (life.expired()) co_return false;
    if (conn) putKotConn(station, std::move(*conn));
    if (!conn) {
        update({.status = hasMain() ? PrinterConnectionStatus::connected : PrinterConnectionStatus::disconnected,
                .errorMessage = setText(
                    QStringLiteral("Could not connect the %1 printer. Make sure it is on and nearby.").arg(station))});
        co_return false;
    }
    // A station with its own printer must leave the routing list, which kotConnFor consults first.
    routedToMain_.removeAll(station);
    {
        auto step = storeKotEntry(KotPrinter{station, device->name(), device->identifier(), QStringLiteral("bluetooth")});
        co_await step;
    }
    if (life.expired()) co_return false;
    update({.errorMessage = setText(std::nullopt), .connectedCounters = countersList()});
    co_return true;
}

// Frees a station from both its own printer and the routing, in memory and in the settings. Its
// tickets then follow the fallback in kotConnFor, for example to KITCHEN's printer. An unknown
// station passes through without harm, as nothing matches.
QCoro::Task<> PrinterServiceNotifier::disconnectKotPrinter(QString station) {
    std::weak_ptr<int> life = life_;
    station = stationOf(station);
    routedToMain_.removeAll(station);
    for (auto it = kotConns_.begin(); it != kotConns_.end(); ++it) {
        if (it->first != station) continue;
        // Only an LE connection holds a device to close here; the network and queue kinds are just
        // records.
        if (it->second.isLe() && it->second.device) {
            async::fireAndForget(it->second.device->disconnect(), QStringLiteral("Printer"));
        }
        kotConns_.erase(it);
        // erase makes the iterator invalid, and putKotConn keeps one entry per station, so the
        // loop ends here.
        break;
    }
    auto list = SettingsRepository().getSettings()->kotPrinters;
    std::erase_if(list, [&](const KotPrinter &p) { return stationOf(p.counter) == station; });
    {
        auto step = SettingsRepository().updateKotPrinters(std::move(list));
        co_await step;
    }
    if (life.expired()) co_return;
    update({.connectedCounters = countersList()});
}

// Entries without a MAC are left out, because connecting needs an address. A failure is logged and
// gives an empty list.
QCoro::Task<QList<PairedPrinter>> PrinterServiceNotifier::pairedClassicPrinters() {
    QList<PairedPrinter> kept;
    try {
        if (!links_.classic) co_return kept;
        auto pairedStep = links_.classic->pairedDevices();
        const auto paired = co_await pairedStep;
        for (const auto &p : paired) {
            if (!p.mac.isEmpty()) kept.append(p);
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Printer] pairedBluetooths failed: %1").arg(utils::errorText(e)));
        kept.clear();
    }
    co_return kept;
}

// Lists the system's printers away from the main thread and waits at most kPrinterListMs. No
// queue, a failure and a timeout all give an empty list, so callers cannot tell these from a PC
// without printers. No member is used after the wait, so there is no life check.
QCoro::Task<QStringList> PrinterServiceNotifier::listUsbPrinters() {
    auto queue = links_.systemQueue;
    if (!queue) co_return QStringList{};
    try {
        // The queue is passed as an argument so that it lives in the coroutine's frame, and the
        // inner lambda holds its own copy. A listing that outlasts the timeout therefore still has
        // its queue.
        auto listing = [](std::shared_ptr<SystemPrintQueue> q) -> QCoro::Task<QStringList> {
            auto step = offMain([q] { return q->installedPrinters(); });
            co_return co_await step;
        };
        auto namesStep = async::withTimeout(listing(queue), kPrinterListMs);
        auto names = co_await namesStep;
        co_return names.value_or(QStringList{});
    } catch (...) {
        co_return QStringList{};
    }
}

// Looks in the same order as mainConn, so the text names the printer that would be used. Counter
// printers are mentioned, by number alone, only when there is no main one.
QString PrinterServiceNotifier::printerDiagnostics() const {
    if (sppConn_) return QStringLiteral("classic-SPP ") + sppConn_->address;
    if (usbConn_) return QStringLiteral("usb-RAW ") + usbConn_->printerName;
    if (wifiConn_) return QStringLiteral("wifi %1:%2").arg(wifiConn_->address).arg(wifiConn_->port);
    if (leConn_) return QStringLiteral("ble ") + leConn_->device->identifier();
    if (!kotConns_.empty()) return QStringLiteral("counter x%1").arg(kotConns_.size());
    return QStringLiteral("no printer");
}

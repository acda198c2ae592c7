/*
 * Finds Bluetooth LE printers and lets callers connect to them and write to their characteristics,
 * with Qt's signals wrapped into coroutines. A scan hands out device objects; connect then creates
 * a controller, the first characteristic query discovers the services, and write looks its target
 * up among those. Failures are reported as PrinterLinkError, and on Windows scanning, connecting
 * and the adapter calls end that way at once. Objects may vanish during a wait, so they are held
 * through QPointer.
 */
#include "platform/bluetooth_le_service.h"

#include "platform/signal_wait.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyService>

#include <map>

namespace {

[[noreturn]] void unsupported() { throw PrinterLinkError("Bluetooth LE: platform unsupported"); }

// Answered by a function rather than by cutting code out, so the code behind the check is still
// compiled on each platform.
bool leUnavailableHere() {
#if defined(_WIN32)
    return true;
#else
    return false;
#endif
}

// One printer found by a scan. The controller, the services and the discovered_ flag belong to a
// single connection and are reset together by drop().
class QtLeDevice final : public LePrinterDevice {
public:
    // The limit for each single wait, not for a whole operation: discovery can take longer when
    // several services each need time.
    static constexpr int64_t kStepMs = 15'000;

    explicit QtLeDevice(QBluetoothDeviceInfo info) : info_(std::move(info)) {}
    ~QtLeDevice() override { drop(); }

    QString identifier() const override {
        // Some platforms, such as macOS and iOS, hide the hardware address; the device UUID then
        // identifies the printer.
        return info_.address().isNull() ? info_.deviceUuid().toString(QUuid::WithoutBraces)
                                        : info_.address().toString();
    }
    QString name() const override { return info_.name(); }

    QCoro::Task<> connect() override {
        if (leUnavailableHere()) unsupported();
        // Connecting again starts from nothing, since services found over an earlier controller
        // cannot be used with the new one.
        drop();
        QPointer<QLowEnergyController> controller = QLowEnergyController::createCentral(info_);
        controller_ = controller;
        SignalWait waiting(controller, kStepMs);
        waiting.on(controller.data(), &QLowEnergyController::connected)
            .on(controller.data(), &QLowEnergyController::errorOccurred);
        controller->connectToDevice();
        co_await waiting.wait();
        // The states are ordered, so this rejects both unconnected and still connecting, whether
        // the wait ended by an error or by the time limit.
        if (!controller || controller->state() < QLowEnergyController::ConnectedState) {
            throw PrinterLinkError("LE connect failed (timeout)");
        }
    }

    // The requested size is ignored. Qt reports -1 while the size is unknown, which ends in the
    // exception below.
    QCoro::Task<int> requestMtu(int) override {
        // Qt negotiates the MTU itself; what it got is the answer.
        if (!controller_ || controller_->mtu() <= 0) throw PrinterLinkError("no MTU");
        co_return controller_->mtu();
    }

    QCoro::Task<QStringList> discoverWritableCharacteristics() override {
        {
            auto step = discover();
            co_await step;
        }
        QStringList writable;
        for (auto &[uuid, service] : services_) {
            if (!service) continue;
            for (const auto &c : service->characteristics()) {
                // Either kind of write is enough. A characteristic UUID that occurs in two
                // services is listed twice.
                if (c.properties() & (QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::WriteNoResponse)) {
                    writable.append(c.uuid().toString(QUuid::WithoutBraces));
                }
            }
        }
        co_return writable;
    }

    QCoro::Task<bool> hasCharacteristic(QString uuid) override {
        {
            auto step = discover();
            co_await step;
        }
        co_return find(uuid).first != nullptr;
    }

    QCoro::Task<> write(QString characteristic, QByteArray chunk, bool withResponse) override {
        // Nothing is discovered here, so discoverWritableCharacteristics() or hasCharacteristic()
        // must have run on this connection first; otherwise the lookup finds nothing and this
        // throws.
        auto [service, c] = find(characteristic);
        if (!service) throw PrinterLinkError("characteristic not found");
        // service is a plain pointer and may be deleted during the wait below, for example after a
        // disconnect(); the guard turns null then.
        QPointer<QLowEnergyService> guard = service;
        if (!withResponse) {
            // No acknowledgement exists for this kind, so the call ends once the chunk is handed
            // to Qt and a lost chunk goes unnoticed here.
            service->writeCharacteristic(c, chunk, QLowEnergyService::WriteWithoutResponse);
            co_return;
        }
        SignalWait waiting(service, kStepMs);
        waiting.on(service, &QLowEnergyService::characteristicWritten)
            .on(service, &QLowEnergyService::errorOccurred);
        service->writeCharacteristic(c, chunk, QLowEnergyService::WriteWithResponse);
        const bool signalled = co_await waiting.wait();
        // errorOccurred also ends the wait, so a signal alone is no proof of success. The guard is
        // tested first because the service may be gone.
        if (!guard || !signalled || guard->error() != QLowEnergyService::NoError) {
            throw PrinterLinkError("LE write failed");
        }
    }

    QCoro::Task<> disconnect() override {
        drop();
        co_return;
    }

private:
    // Returns the first match in the order of the service UUID text, as the map is sorted by it,
    // or a null service when there is none.
    std::pair<QLowEnergyService *, QLowEnergyCharacteristic> find(const QString &uuid) {
        const QBluetoothUuid wanted(uuid);
        for (auto &[id, service] : services_) {
            if (!service) continue;
            const auto c = service->characteristic(wanted);
            if (c.isValid()) return {service.data(), c};
        }
        return {nullptr, {}};
    }

    QCoro::Task<> discover() {
        if (leUnavailableHere()) unsupported();
        QPointer<QLowEnergyController> controller = controller_;
        if (!controller) throw PrinterLinkError("LE device not connected");
        // Runs once per connection; later queries use the stored services until drop() clears the
        // flag.
        if (!discovered_) {
            SignalWait waiting(controller, kStepMs);
            waiting.on(controller.data(), &QLowEnergyController::discoveryFinished)
                .on(controller.data(), &QLowEnergyController::errorOccurred);
            controller->discoverServices();
            co_await waiting.wait();
            if (!controller) throw PrinterLinkError("LE device gone");
            for (const QBluetoothUuid &uuid : controller->services()) {
                // The controller becomes the parent and so the owner of the service object.
                QPointer<QLowEnergyService> service = controller->createServiceObject(uuid, controller);
                if (!service) continue;
                service->discoverDetails();
                // Reading the details passes through intermediate states, so one state change is
                // not enough; the loop goes on until the service is fully discovered or invalid.
                while (service && service->state() != QLowEnergyService::RemoteServiceDiscovered &&
                       service->state() != QLowEnergyService::InvalidService) {
                    SignalWait next(service, kStepMs);
                    next.on(service.data(), &QLowEnergyService::stateChanged);
                    // A service that stays silent for the whole step ends only its own loop, and
                    // the next service still gets its turn.
                    if (!co_await next.wait()) break;
                }
                if (service) services_[uuid.toString()] = service;
            }
            discovered_ = true;
        }
    }

    void drop() {
        // This only forgets the pointers; the service objects are deleted along with their parent,
        // the controller.
        services_.clear();
        discovered_ = false;
        if (controller_) {
            controller_->disconnectFromDevice();
            controller_->deleteLater();
        }
        controller_.clear();
    }

    QBluetoothDeviceInfo info_;
    QPointer<QLowEnergyController> controller_;
    // Keyed by service UUID text. The pointers do not own their services and turn null when these
    // are deleted.
    std::map<QString, QPointer<QLowEnergyService>> services_;
    bool discovered_ = false;
};

}  // namespace

BluetoothLeService::~BluetoothLeService() {
    // The agent is created without a parent, so nothing else would free it.
    if (agent_) agent_->deleteLater();
}

QCoro::Task<bool> BluetoothLeService::isSupported() {
    if (leUnavailableHere()) unsupported();
    // Asks only whether the machine has an adapter; adapterState() tells whether it is switched
    // on.
    co_return !QBluetoothLocalDevice::allDevices().isEmpty();
}

QString BluetoothLeService::adapterState() {
    if (leUnavailableHere()) unsupported();
    QBluetoothLocalDevice local;
    if (!local.isValid()) return QStringLiteral("unavailable");
    // Every mode other than powered off counts as on, whether or not the adapter is connectable or
    // discoverable.
    return local.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? QStringLiteral("off") : QStringLiteral("on");
}

QCoro::Task<> BluetoothLeService::turnOn(int64_t timeoutMs) {
    if (leUnavailableHere()) unsupported();
    QBluetoothLocalDevice local;
    if (!local.isValid()) throw PrinterLinkError("Bluetooth adapter unavailable");
    if (local.hostMode() != QBluetoothLocalDevice::HostPoweredOff) co_return;
    SignalWait waiting(&local, timeoutMs);
    // Hooked up before powerOn(), so a quick change of mode is not missed.
    waiting.on(&local, &QBluetoothLocalDevice::hostModeStateChanged);
    local.powerOn();
    co_await waiting.wait();
    // The mode itself decides, not the signal, which reports any change of mode.
    if (local.hostMode() == QBluetoothLocalDevice::HostPoweredOff) throw PrinterLinkError("adapter timeout");
}

QCoro::Task<> BluetoothLeService::startScan(int seconds, std::function<void(QList<LeScanResult>)> onResults,
                                            std::function<void(QString)> onError) {
    if (leUnavailableHere()) unsupported();
    if (agent_) agent_->stop();
    else agent_ = new QBluetoothDeviceDiscoveryAgent;
    // Removes the handlers of the previous scan. Without this, a reused agent would keep calling
    // the old callbacks next to the new ones.
    agent_->disconnect();
    // Qt expects milliseconds: 4 seconds become 4000.
    agent_->setLowEnergyDiscoveryTimeout(seconds * 1000);
    QPointer<QBluetoothDeviceDiscoveryAgent> agent = agent_;
    auto report = [agent, onResults] {
        if (!agent) return;
        QList<LeScanResult> results;
        // Each report carries the full list so far, not just the newest device. The device objects
        // are made anew each time, so one from an earlier list shares no connection with its
        // successor.
        for (const auto &info : agent->discoveredDevices()) {
            // Devices that offer both classic and LE have both bits set and are kept; purely
            // classic ones are skipped.
            if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) continue;
            results.append({std::make_shared<QtLeDevice>(info), info.name(), info.rssi()});
        }
        onResults(results);
    };
    QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, agent_, report);
    QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, agent_, report);
    QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, agent_,
                     [agent, onError](QBluetoothDeviceDiscoveryAgent::Error) {
                         if (agent) onError(agent->errorString());
                     });
    // Returns without waiting for the scan to end; results and errors arrive later through the
    // callbacks.
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    co_return;
}

QCoro::Task<> BluetoothLeService::stopScan() {
    if (leUnavailableHere()) unsupported();
    // The agent is kept, and the next startScan() uses it again.
    if (agent_) agent_->stop();
    co_return;
}

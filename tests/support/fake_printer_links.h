#pragma once

#include "core/printer/printer_service_notifier.h"
#include "core/utils/clock.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>

#include <memory>
#include <optional>

// Scripted printer links for tests of the printer service and of its callers (override
// printerLinksProvider with them): nothing touches a real printer, every job is recorded.
// Tests that need real bytes on a socket use LoopbackPrinter with the real TCP link instead.

// A network printer without sockets: probes answer `reachable`, jobs are kept per "host:port".
class FakeNetworkLink final : public NetworkPrinterLink {
public:
    bool reachable = true;
    bool sendFails = false;
    QList<std::pair<QString, QByteArray>> jobs;

    QCoro::Task<bool> probe(QString, int, int64_t) override { co_return reachable; }
    QCoro::Task<> send(QString host, int port, QByteArray bytes, std::shared_ptr<WriteFlags>,
                       std::shared_ptr<LinkAbort>) override {
        if (sendFails) throw PrinterLinkError("Connection refused");
        jobs.append({QStringLiteral("%1:%2").arg(host).arg(port), bytes});
        co_return;
    }
};

// Scripted Bluetooth classic link: records what it was asked to do.
class FakeClassicLink final : public ClassicPrinterLink {
public:
    QStringList connects;
    QList<QByteArray> writes;
    int disconnects = 0;
    int writeCalls = 0;
    int failWriteAt = -1;  // this write call (0-based) answers false
    bool connectAnswer = true;
    testing_support::Gate *hold = nullptr;  // every write waits for it while it is shut
    QList<PairedPrinter> paired;
    bool pairedThrows = false;

    QCoro::Task<bool> connect(QString address) override {
        connects.append(address);
        co_return connectAnswer;
    }
    QCoro::Task<bool> write(QByteArray bytes) override {
        const int call = writeCalls++;
        if (hold && !hold->open) co_await hold->wait();
        if (call == failWriteAt) co_return false;
        writes.append(bytes);
        co_return true;
    }
    QCoro::Task<> disconnect() override {
        ++disconnects;
        co_return;
    }
    QCoro::Task<QList<PairedPrinter>> pairedDevices() override {
        if (pairedThrows) throw PrinterLinkError("dbus down");
        co_return paired;
    }
    QByteArray written() const {
        QByteArray all;
        for (const auto &w : writes) all += w;
        return all;
    }
};

// The system printer queue with installed names and recorded jobs.
class FakeQueue final : public SystemPrintQueue {
public:
    QStringList installed;
    bool answer = true;
    bool printRaw(const QString &name, const QByteArray &bytes) override {
        QMutexLocker lock(&mutex);
        jobs.append({name, bytes});
        return answer;
    }
    QStringList installedPrinters() override { return installed; }
    QList<std::pair<QString, QByteArray>> jobsSeen() {
        QMutexLocker lock(&mutex);
        return jobs;
    }

private:
    QMutex mutex;
    QList<std::pair<QString, QByteArray>> jobs;
};

class FakeLeDevice final : public LePrinterDevice {
public:
    QString id = QStringLiteral("AA:BB:CC:DD:EE:FF");
    QString shownName = QStringLiteral("BT Printer");
    QStringList writable{QStringLiteral("0000ff02-0000-1000-8000-00805f9b34fb")};
    QList<QByteArray> chunks;
    QList<bool> withResponse;
    int failFirstOption = -1;  // this chunk's first write throws
    int mtu = 185;
    int connectsSeen = 0;
    int disconnects = 0;
    bool connectThrows = false;

    QString identifier() const override { return id; }
    QString name() const override { return shownName; }
    QCoro::Task<> connect() override {
        ++connectsSeen;
        if (connectThrows) throw PrinterLinkError("LE connect failed");
        co_return;
    }
    QCoro::Task<int> requestMtu(int) override { co_return mtu; }
    QCoro::Task<QStringList> discoverWritableCharacteristics() override { co_return writable; }
    QCoro::Task<bool> hasCharacteristic(QString uuid) override { co_return writable.contains(uuid); }
    QCoro::Task<> write(QString, QByteArray chunk, bool response) override {
        if (!response && chunks.size() == failFirstOption) {
            failFirstOption = -1;
            throw PrinterLinkError("write without response refused");
        }
        chunks.append(chunk);
        withResponse.append(response);
        co_return;
    }
    QCoro::Task<> disconnect() override {
        ++disconnects;
        co_return;
    }
};

// An LE adapter that is on: a scan reports `found` at once and runs until it is stopped.
class FakeLeScanner final : public LePrinterService {
public:
    QList<LeScanResult> found;
    int scans = 0;
    int stops = 0;

    QCoro::Task<bool> isSupported() override { co_return true; }
    QString adapterState() override { return QStringLiteral("on"); }
    QCoro::Task<> turnOn(int64_t) override { co_return; }
    QCoro::Task<> startScan(int, std::function<void(QList<LeScanResult>)> onResults,
                            std::function<void(QString)>) override {
        ++scans;
        auto gate = std::make_shared<testing_support::Gate>();
        running_ = gate;
        onResults(found);
        co_await gate->wait();
    }
    QCoro::Task<> stopScan() override {
        ++stops;
        if (auto gate = std::exchange(running_, nullptr)) gate->release();
        co_return;
    }

private:
    std::shared_ptr<testing_support::Gate> running_;
};

// Runs a coroutine to its end, moving the manual clock on by `stepMs` between rounds of events
// (never while a pool thread works), so real sockets and clock time-outs both make progress.
template <typename T>
T drive(QCoro::Task<T> task, ManualClock &clock, int64_t stepMs = 10, int64_t limitMs = 600'000) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    [](QCoro::Task<T> work, std::optional<T> *out, std::exception_ptr *err, bool *finished) -> QCoro::Task<> {
        try {
            out->emplace(co_await std::move(work));
        } catch (...) {
            *err = std::current_exception();
        }
        *finished = true;
    }(std::move(task), &result, &error, &done);
    int64_t moved = 0;
    while (!done) {
        for (int i = 0; i < 30 && !done; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done) break;
        // Work on a pool thread (the printer queue) takes real time: wait for it, not the clock.
        if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
            QThreadPool::globalInstance()->waitForDone(50);
            continue;
        }
        if (moved >= limitMs) throw std::runtime_error("drive: the task did not end");
        clock.advance(stepMs);
        moved += stepMs;
    }
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void drive(QCoro::Task<> task, ManualClock &clock, int64_t stepMs = 10) {
    drive([](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)), clock, stepMs);
}

// Lets queued work and real sockets run without moving the clock.
inline void spin(int rounds = 200) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

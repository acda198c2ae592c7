#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

// The links a printer is reached over: raw TCP, Bluetooth classic (RFCOMM), Bluetooth LE and the
// system's printer queue. The printer service writes through these and nothing else, so tests
// swap any of them for a fake.

// Whether a failed job may still have printed. The send path sets it and never clears it.
struct WriteFlags {
    bool uncertain = false;
};

// A link failure; its text is what the printer service logs and turns into user text.
class PrinterLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lets the send path cut a write that outlived its bound, so the next job never interleaves with it.
struct LinkAbort {
    std::function<void()> abort;
    void operator()() const {
        if (abort) abort();
    }
};

// Raw TCP (port 9100 printers), one connection per job.
class NetworkPrinterLink {
public:
    virtual ~NetworkPrinterLink() = default;
    // Connects within `timeoutMs` and closes again; true when the printer answered.
    virtual QCoro::Task<bool> probe(QString host, int port, int64_t timeoutMs) = 0;
    // Connect (6 s), queue every byte and wait until the socket handed them all to the system
    // (45 s), close (5 s, then abort). Throws PrinterLinkError; sets `flags.uncertain` when the
    // printer stopped draining. `abort` is armed while the job runs.
    virtual QCoro::Task<> send(QString host, int port, QByteArray bytes, std::shared_ptr<WriteFlags> flags,
                               std::shared_ptr<LinkAbort> abort) = 0;
};

struct PairedPrinter {
    QString mac;
    QString name;
    bool operator==(const PairedPrinter &) const = default;
};

// A Bluetooth classic serial printer. One link is open at a time; connecting another address
// closes the previous one. Answers true or false and does not throw for link trouble.
class ClassicPrinterLink {
public:
    virtual ~ClassicPrinterLink() = default;
    virtual QCoro::Task<bool> connect(QString address) = 0;
    virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
    virtual QCoro::Task<> disconnect() = 0;
    virtual QCoro::Task<QList<PairedPrinter>> pairedDevices() = 0;
    // Whether the app may open Bluetooth links (always on desktops without a permission model).
    virtual bool connectPermissionGranted() { return true; }
};

// One Bluetooth LE printer. Calls throw PrinterLinkError on failure.
class LePrinterDevice {
public:
    virtual ~LePrinterDevice() = default;
    virtual QString identifier() const = 0;
    virtual QString name() const = 0;
    virtual QCoro::Task<> connect() = 0;
    // The MTU granted; throws when the request fails.
    virtual QCoro::Task<int> requestMtu(int mtu) = 0;
    // The writable characteristics of every discovered service (their UUID texts).
    virtual QCoro::Task<QStringList> discoverWritableCharacteristics() = 0;
    virtual QCoro::Task<bool> hasCharacteristic(QString uuid) = 0;
    virtual QCoro::Task<> write(QString characteristic, QByteArray chunk, bool withResponse) = 0;
    virtual QCoro::Task<> disconnect() = 0;
};

struct LeScanResult {
    std::shared_ptr<LePrinterDevice> device;
    QString name;
    int rssi = 0;
};

// The Bluetooth LE adapter. Every call fails where the platform has no LE service.
class LePrinterService {
public:
    virtual ~LePrinterService() = default;
    virtual QCoro::Task<bool> isSupported() = 0;
    virtual QString adapterState() = 0;
    // Switches the adapter on and waits at most `timeoutMs` for it to report on; throws otherwise.
    virtual QCoro::Task<> turnOn(int64_t timeoutMs) = 0;
    // Results arrive as the full list found so far; an error ends the scan.
    virtual QCoro::Task<> startScan(int seconds, std::function<void(QList<LeScanResult>)> onResults,
                                    std::function<void(QString)> onError) = 0;
    virtual QCoro::Task<> stopScan() = 0;
};

// The system's printer queue (the Windows spooler; CUPS elsewhere). Blocking calls, safe on any
// thread: the printer service runs them on a short-lived worker.
class SystemPrintQueue {
public:
    virtual ~SystemPrintQueue() = default;
    // One raw job of every byte; false when the printer refuses or takes fewer bytes.
    virtual bool printRaw(const QString &printerName, const QByteArray &bytes) = 0;
    virtual QStringList installedPrinters() = 0;
};

// The links of one device.
struct PrinterLinks {
    std::shared_ptr<NetworkPrinterLink> network;
    std::shared_ptr<ClassicPrinterLink> classic;
    std::shared_ptr<LePrinterService> le;
    std::shared_ptr<SystemPrintQueue> systemQueue;

    // The links of this platform.
    static PrinterLinks platformDefault();
};

#pragma once

#include "platform/printer_links.h"

#include <QPointer>

class QBluetoothDeviceDiscoveryAgent;

// Bluetooth LE printers through Qt Bluetooth (QLowEnergyController). On Windows every call
// fails: the desktop there has no LE printing.
class BluetoothLeService final : public LePrinterService {
public:
    ~BluetoothLeService() override;
    QCoro::Task<bool> isSupported() override;
    QString adapterState() override;
    QCoro::Task<> turnOn(int64_t timeoutMs) override;
    QCoro::Task<> startScan(int seconds, std::function<void(QList<LeScanResult>)> onResults,
                            std::function<void(QString)> onError) override;
    QCoro::Task<> stopScan() override;

private:
    QPointer<QBluetoothDeviceDiscoveryAgent> agent_;
};

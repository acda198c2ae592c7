#pragma once

#include "platform/printer_links.h"

#include <QPointer>

class QBluetoothSocket;

// Bluetooth classic serial printers over RFCOMM (the serial port profile), one link at a time.
class BluetoothClassicLink final : public ClassicPrinterLink {
public:
    static constexpr int64_t kConnectMs = 12'000;
    static constexpr int64_t kWriteMs = 15'000;

    ~BluetoothClassicLink() override;
    QCoro::Task<bool> connect(QString address) override;
    QCoro::Task<bool> write(QByteArray bytes) override;
    QCoro::Task<> disconnect() override;
    // BlueZ's paired devices over D-Bus on Linux; empty elsewhere.
    QCoro::Task<QList<PairedPrinter>> pairedDevices() override;

private:
    void drop();
    QPointer<QBluetoothSocket> socket_;
    QString address_;
};

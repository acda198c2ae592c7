#pragma once

#include "platform/printer_links.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// One printer connection; created whole and never changed.
struct PrintConn {
    bool wifi = false;     // raw TCP
    bool classic = false;  // Bluetooth classic serial
    bool usb = false;      // the system's printer queue; all three false: Bluetooth LE
    QString printerName;   // the queue's printer name of a usb connection
    std::shared_ptr<LePrinterDevice> device;
    QString characteristic;  // the LE characteristic written; empty when none
    int mtu = 200;
    QString address;  // host of wifi, Bluetooth address of classic
    int port = 0;

    static PrintConn network(QString host, int port);
    static PrintConn bluetoothClassic(QString address);
    static PrintConn systemQueue(QString printerName);
    static PrintConn bluetoothLe(std::shared_ptr<LePrinterDevice> device, QString characteristic, int mtu);

    bool isLe() const { return !wifi && !classic && !usb; }
};

// The connection's name in the write chains, the cool-off and the logs; "fallback" for none.
QString connKey(const PrintConn *conn);

// How Bluetooth writes are cut; the network and the queue send a job in one piece.
enum class Pace { gentle, brisk, fast };

struct PaceRule {
    int classicChunk;
    int classicPauseMs;
    int leChunkCap;
    int lePauseMs;
};
PaceRule paceRule(Pace pace);

inline constexpr qsizetype kBriskLimitBytes = 8'192;

// ESC * anywhere in the job.
bool containsRaster(const QByteArray &bytes);
Pace choosePace(const QByteArray &bytes, bool allowBrisk, bool reliable, bool compatPrintMode);

// The user text of an error: the known causes (timeout, permission, Bluetooth off) in the
// printer's own words, anything else kCheckThePrinter; the caller logs the cause itself.
inline const QString kCheckThePrinter = QStringLiteral("Check the printer and try again.");
QString formatError(const QString &errorText);

// "host:port" read with 9100 as the default port; none for blank text.
std::optional<std::pair<QString, int>> parseHostPort(const std::optional<QString> &text);

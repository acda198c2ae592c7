/*
 * Builds printer connection records and holds the rules applied around them: the key a connection
 * goes by, how a job is cut for Bluetooth and which text a failure shows. The factories set one
 * kind flag, or none for Bluetooth LE, and connKey relies on that by testing the flags and
 * treating the rest as LE. choosePace picks a pace from the job's bytes, and paceRule turns it
 * into chunk sizes and pauses. parseHostPort splits a written address into the host and port that
 * network takes.
 */
#include "core/printer/print_conn.h"

PrintConn PrintConn::network(QString host, int port) {
    PrintConn c;
    c.wifi = true;
    c.address = std::move(host);
    c.port = port;
    return c;
}

PrintConn PrintConn::bluetoothClassic(QString address) {
    PrintConn c;
    c.classic = true;
    c.address = std::move(address);
    return c;
}

PrintConn PrintConn::systemQueue(QString printerName) {
    PrintConn c;
    c.usb = true;
    c.printerName = std::move(printerName);
    return c;
}

PrintConn PrintConn::bluetoothLe(std::shared_ptr<LePrinterDevice> device, QString characteristic, int mtu) {
    PrintConn c;
    c.device = std::move(device);
    c.characteristic = std::move(characteristic);
    c.mtu = mtu;
    return c;
}

QString connKey(const PrintConn *conn) {
    if (!conn) return QStringLiteral("fallback");
    if (conn->usb) return QStringLiteral("usb:") + conn->printerName;
    if (conn->wifi) return QStringLiteral("wifi:%1:%2").arg(conn->address).arg(conn->port);
    if (conn->classic) return QStringLiteral("spp:") + conn->address;
    return QStringLiteral("ble:") + (conn->device ? conn->device->identifier() : QString());
}

PaceRule paceRule(Pace pace) {
    switch (pace) {
    case Pace::gentle:
        return {120, 16, 100, 20};
    case Pace::brisk:
        return {200, 10, 200, 10};
    case Pace::fast:
        break;
    }
    // Serves fast, and gives a value outside the enum a rule too: chunks of 512 with no pause.
    return {512, 0, 512, 0};
}

bool containsRaster(const QByteArray &bytes) { return bytes.contains(QByteArrayView("\x1b\x2a", 2)); }

Pace choosePace(const QByteArray &bytes, bool allowBrisk, bool reliable, bool compatPrintMode) {
    // Both flags win over size. After them a job of exactly 8,192 bytes still counts as small, and
    // from 8,193 allowBrisk decides.
    if (reliable || compatPrintMode) return Pace::gentle;
    if (bytes.size() <= kBriskLimitBytes) return containsRaster(bytes) ? Pace::brisk : Pace::fast;
    return allowBrisk ? Pace::brisk : Pace::gentle;
}

QString formatError(const QString &text) {
    if (text.contains(QLatin1String("timeout"))) {
        return QStringLiteral("Connection timed out. Make sure printer is on and nearby.");
    }
    if (text.contains(QLatin1String("denied")) || text.contains(QLatin1String("permission"))) {
        return QStringLiteral("Bluetooth permission denied. Enable it in device settings.");
    }
    if (text.contains(QLatin1String("unavailable"))) {
        return QStringLiteral("Bluetooth is turned off. Please enable Bluetooth.");
    }
    // Any other cause is the log's: the person gets what to do, not the system's text.
    return kCheckThePrinter;
}

std::optional<std::pair<QString, int>> parseHostPort(const std::optional<QString> &text) {
    const QString t = text.value_or(QString()).trimmed();
    if (t.isEmpty()) return std::nullopt;
    const qsizetype colon = t.lastIndexOf(QLatin1Char(':'));
    // No colon, or one in first place, keeps the whole text as the host.
    if (colon <= 0) return std::make_pair(t, 9100);
    bool ok = false;
    const int port = t.mid(colon + 1).toInt(&ok);
    // "printer:9101" gives printer and 9101; "printer:" or "printer:abc" gives printer and 9100.
    return std::make_pair(t.left(colon), ok ? port : 9100);
}

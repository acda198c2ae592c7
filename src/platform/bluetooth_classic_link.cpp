/*
 * Keeps a single RFCOMM socket to a serial printer and turns its signals into coroutines that end
 * with true or false. connect opens the link that write then needs, and connect, disconnect and
 * the destructor all release the old socket through drop. Other calls can run while a coroutine
 * waits, so connect and write hold their own QPointer to the socket and look at it again after
 * each wait. On Linux the paired devices are read from BlueZ over D-Bus.
 */
#include "platform/bluetooth_classic_link.h"

#include "platform/signal_wait.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

#if defined(Q_OS_LINUX)
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#endif

BluetoothClassicLink::~BluetoothClassicLink() { drop(); }

void BluetoothClassicLink::drop() {
    if (socket_) {
        // abort closes at once and discards unsent bytes. deleteLater keeps the object until
        // control returns to the event loop, since drop may run while one of its signals is still
        // being handled.
        socket_->abort();
        socket_->deleteLater();
    }
    socket_.clear();
    address_.clear();
}

QCoro::Task<bool> BluetoothClassicLink::connect(QString address) {
    const QBluetoothAddress target(address.trimmed());
    if (target.isNull()) co_return false;
    // An open link to the same printer is reused. Both sides are in toString() form, so letter
    // case and outer spaces in the argument do not matter.
    if (socket_ && socket_->state() == QBluetoothSocket::SocketState::ConnectedState &&
        address_ == target.toString()) {
        co_return true;
    }
    drop();
    QPointer<QBluetoothSocket> socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol);
    // Stored before the wait so that a disconnect() or a second connect() in the meantime can find
    // and drop this attempt.
    socket_ = socket;
    address_ = target.toString();
    SignalWait waiting(socket, kConnectMs);
    // The signals are hooked up before the attempt starts, so an early failure is not missed.
    waiting.on(socket.data(), &QBluetoothSocket::connected).on(socket.data(), &QBluetoothSocket::errorOccurred);
    socket->connectToService(target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    co_await waiting.wait();
    // An error ends the wait too, so success is judged by the socket's state and by its still
    // being the current one.
    if (socket && socket == socket_ && socket->state() == QBluetoothSocket::SocketState::ConnectedState) {
        co_return true;
    }
    // If another connect() has replaced socket_ meanwhile, that newer link must be left alone.
    if (socket == socket_) drop();
    co_return false;
}

QCoro::Task<bool> BluetoothClassicLink::write(QByteArray bytes) {
    QPointer<QBluetoothSocket> socket = socket_;
    if (!socket || socket->state() != QBluetoothSocket::SocketState::ConnectedState) co_return false;
    if (bytes.isEmpty()) co_return true;
    // This only queues the bytes; the loop below waits until the buffer has drained.
    if (socket->write(bytes) != bytes.size()) co_return false;
    // One deadline covers the whole write: if the first progress takes 4 s, the next wait gets the
    // remaining 11 s.
    const int64_t deadline = Clock::instance().elapsedMs() + kWriteMs;
    while (socket && socket->bytesToWrite() > 0) {
        const int64_t left = deadline - Clock::instance().elapsedMs();
        if (left <= 0) co_return false;
        SignalWait progress(socket, left);
        progress.on(socket.data(), &QBluetoothSocket::bytesWritten)
            .on(socket.data(), &QBluetoothSocket::errorOccurred)
            .on(socket.data(), &QBluetoothSocket::disconnected);
        if (!co_await progress.wait()) co_return false;
        // Errors and disconnects wake the wait as well, so waking up alone does not mean progress.
        if (!socket || socket->state() != QBluetoothSocket::SocketState::ConnectedState) co_return false;
    }
    co_return socket != nullptr;
}

QCoro::Task<> BluetoothClassicLink::disconnect() {
    drop();
    co_return;
}

QCoro::Task<QList<PairedPrinter>> BluetoothClassicLink::pairedDevices() {
    QList<PairedPrinter> paired;
#if defined(Q_OS_LINUX)
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    // This call does not suspend: it blocks the calling thread until BlueZ replies, for at most 5
    // s.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        throw PrinterLinkError(reply.errorMessage().isEmpty() ? "BlueZ is not available"
                                                              : reply.errorMessage().toStdString());
    }
    // a{oa{sa{sv}}}: object path -> interface -> property -> value
    const QDBusArgument objects = reply.arguments().first().value<QDBusArgument>();
    // The begin and end calls must mirror the nesting of the signature above, or the reads that
    // follow lose their place.
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        objects.beginMapEntry();
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            QString name;
            QVariantMap properties;
            objects.beginMapEntry();
            objects >> name >> properties;
            objects.endMapEntry();
            interfaces.insert(name, properties);
        }
        objects.endMap();
        objects.endMapEntry();
        // Objects without this interface, such as adapters, give an empty map, whose "Paired"
        // reads as false, so they are skipped.
        const QVariantMap device = interfaces.value(QStringLiteral("org.bluez.Device1"));
        if (device.value(QStringLiteral("Paired")).toBool()) {
            paired.append({device.value(QStringLiteral("Address")).toString(),
                           device.value(QStringLiteral("Name")).toString()});
        }
    }
    objects.endMap();
#endif
    co_return paired;
}

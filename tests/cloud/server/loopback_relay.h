#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace server_testing {

// A version 2 header naming `device` (IPv4 or IPv6) as the source of a TCP connection.
inline QByteArray proxyV2(const QHostAddress &device, quint16 port, quint8 command = 0x21) {
    QByteArray addresses;
    const auto put16 = [&](quint16 v) { addresses.append(char(v >> 8)).append(char(v & 0xFF)); };
    quint8 family = 0x11;
    if (device.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = device.toIPv4Address();
        for (int shift = 24; shift >= 0; shift -= 8) addresses.append(char((v4 >> shift) & 0xFF));
        addresses.append("\x7f\x00\x00\x01", 4);
    } else {
        family = 0x21;
        const Q_IPV6ADDR v6 = device.toIPv6Address();
        addresses.append(reinterpret_cast<const char *>(v6.c), 16);
        addresses.append(QByteArray(15, '\0') + '\x01');
    }
    put16(port);
    put16(443);
    QByteArray header("\r\n\r\n\0\r\nQUIT\n", 12);
    header.append(char(command)).append(char(family));
    header.append(char(addresses.size() >> 8)).append(char(addresses.size() & 0xFF));
    return header + addresses;
}

// A TCP relay on loopback in front of servers (a balancer): each connection to it is carried to
// the next server in turn, with `prefix(n)` (for the n-th connection, from 0) sent ahead of the
// device's bytes. While paused it reads nothing the servers send, as a device that stops reading.
class LoopbackRelay {
public:
    explicit LoopbackRelay(std::vector<quint16> servers, std::function<QByteArray(int)> prefix = {})
        : servers_(std::move(servers)), prefix_(std::move(prefix)) {
        listener_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&listener_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *device = listener_.nextPendingConnection()) carry(device);
        });
    }
    ~LoopbackRelay() {
        for (auto &p : pairs_) {
            if (p->device) p->device->abort();
            if (p->server) p->server->abort();
        }
    }

    quint16 port() const { return listener_.serverPort(); }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port())); }
    void pause() { paused_ = true; }
    void resume() {
        paused_ = false;
        for (auto &p : pairs_) forward(*p);
    }

private:
    struct Pair {
        QPointer<QTcpSocket> device;
        std::unique_ptr<QTcpSocket> server;
        QByteArray early;  // what the device sent before the server answered the connection
    };

    void carry(QTcpSocket *device) {
        auto pair = std::make_unique<Pair>();
        Pair *p = pair.get();
        p->device = device;
        p->server = std::make_unique<QTcpSocket>();
        // Little is taken in while paused: the rest waits in the kernel, then at the server.
        p->server->setReadBufferSize(16 * 1024);
        const QByteArray prefix = prefix_ ? prefix_(connections_) : QByteArray();
        const quint16 target = servers_[size_t(connections_++) % servers_.size()];
        QObject::connect(p->server.get(), &QTcpSocket::connected,
                         [p, prefix] { p->server->write(prefix + std::exchange(p->early, {})); });
        QObject::connect(device, &QTcpSocket::readyRead, [p] {
            if (p->server->state() == QAbstractSocket::ConnectedState)
                p->server->write(p->device->readAll());
            else
                p->early += p->device->readAll();
        });
        QObject::connect(p->server.get(), &QTcpSocket::readyRead, [this, p] { forward(*p); });
        QObject::connect(p->server.get(), &QTcpSocket::disconnected, [this, p] {
            forward(*p);
            if (p->device && !paused_) p->device->disconnectFromHost();
        });
        QObject::connect(device, &QTcpSocket::disconnected, [p] { p->server->disconnectFromHost(); });
        p->server->connectToHost(QHostAddress::LocalHost, target);
        pairs_.push_back(std::move(pair));
    }

    void forward(Pair &p) {
        if (paused_ || !p.device) return;
        p.device->write(p.server->readAll());
        if (p.server->state() == QAbstractSocket::UnconnectedState) p.device->disconnectFromHost();
    }

    std::vector<quint16> servers_;
    std::function<QByteArray(int)> prefix_;
    QTcpServer listener_;
    std::vector<std::unique_ptr<Pair>> pairs_;
    int connections_ = 0;
    bool paused_ = false;
};

}  // namespace server_testing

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

#pragma once

#include "core/utils/log.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace cloud::server {

// A listening socket (plain or TLS) that gives each new connection (over TLS once its handshake
// is done) to `hold`; a held connection ends with its peer unless something takes it.
template <class Base>
class GuardedServer final : public Base {
public:
    GuardedServer(std::function<void(QTcpSocket *)> hold, QObject *parent) : Base(parent), hold_(std::move(hold)) {
        // Out of file handles (or any failing accept): pause instead of spinning on the ready socket.
        QObject::connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
            logLine(QStringLiteral("[cloud-server] accepting a connection failed (%1); pausing for a moment")
                        .arg(int(error)));
            this->pauseAccepting();
            QTimer::singleShot(250, this, [this] { this->resumeAccepting(); });
        });
        QObject::connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = this->nextPendingConnection()) {
                QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
                hold_(socket);
            }
        });
    }

private:
    std::function<void(QTcpSocket *)> hold_;
};

}  // namespace cloud::server

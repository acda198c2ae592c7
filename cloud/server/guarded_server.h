#pragma once

#include "core/utils/log.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <functional>
#include <set>

namespace cloud::server {

// A listening socket (plain or TLS) that holds each new connection back from the HTTP server
// until its guard has seen the first request's head: `hold` puts the guard on it, and
// `handToHttp` later gives the HTTP server a connection that is not a WebSocket's, its bytes unread.
template <class Base>
class GuardedServer final : public Base {
public:
    GuardedServer(std::function<void(GuardedServer *, QTcpSocket *)> hold, QObject *parent)
        : Base(parent), hold_(std::move(hold)) {
        // Out of file handles (or any failing accept): pause instead of spinning on the ready socket.
        QObject::connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
            logLine(QStringLiteral("[cloud-server] accepting a connection failed (%1); pausing for a moment")
                        .arg(int(error)));
            this->pauseAccepting();
            QTimer::singleShot(250, this, [this] { this->resumeAccepting(); });
        });
    }

    // The HTTP server is told of it, and takes it from nextPendingConnection.
    void handToHttp(QTcpSocket *socket) {
        forHttp_.insert(socket);
        this->addPendingConnection(socket);
        // What the guard looked at is there already: the HTTP server reads it now.
        if (socket->bytesAvailable() > 0) emit socket->readyRead();
    }

    bool hasPendingConnections() const override {
        const_cast<GuardedServer *>(this)->sortPending();
        return !ready_.empty();
    }
    QTcpSocket *nextPendingConnection() override {
        sortPending();
        while (!ready_.empty()) {
            QPointer<QTcpSocket> next = ready_.front();
            ready_.pop_front();
            if (next) return next;
        }
        return nullptr;
    }

private:
    // New connections go to their guards; those handed over go on to the HTTP server.
    void sortPending() {
        while (Base::hasPendingConnections()) {
            QTcpSocket *socket = Base::nextPendingConnection();
            if (!socket) break;
            if (forHttp_.erase(socket)) {
                ready_.push_back(socket);
                continue;
            }
            // Held: it ends with its connection unless something takes it.
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            hold_(this, socket);
        }
    }

    std::function<void(GuardedServer *, QTcpSocket *)> hold_;
    std::set<QTcpSocket *> forHttp_;
    std::deque<QPointer<QTcpSocket>> ready_;
};

}  // namespace cloud::server

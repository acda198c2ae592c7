#pragma once

#include "cloud/server/proxy_gate.h"
#include "core/utils/log.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <map>

namespace cloud::server {

// A listening socket (plain or TLS) whose new connections pass a ProxyGate first (which takes off
// a PROXY header of the balancers in `trusted`) and then go, over TLS once their handshake is done, to
// `hold`, marked with the device their balancer named. A held connection ends with its peer
// unless something takes it.
template <class Base>
class GuardedServer final : public Base {
public:
    GuardedServer(QList<QPair<QHostAddress, int>> trusted, int waitMs, std::function<void(QTcpSocket *)> hold,
                  QObject *parent)
        : Base(parent), gate_(new ProxyGate(std::move(trusted), waitMs, this)), hold_(std::move(hold)) {
        // Out of file handles (or any failing accept): pause instead of spinning on the ready socket.
        QObject::connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
            logLine(QStringLiteral("[cloud-server] accepting a connection failed (%1); pausing for a moment")
                        .arg(int(error)));
            this->pauseAccepting();
            QTimer::singleShot(250, this, [this] { this->resumeAccepting(); });
        });
        QObject::connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = this->nextPendingConnection()) {
                const auto named = devices_.find(socket->socketDescriptor());
                if (named != devices_.end()) {
                    ProxyGate::mark(*socket, named->second);
                    devices_.erase(named);
                }
                QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
                hold_(socket);
            }
        });
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        gate_->admit(descriptor, [this](qintptr d, std::optional<ProxyGate::Device> device) {
            // By descriptor until its socket comes out (over TLS, after the handshake); a
            // descriptor of a connection that ended meanwhile is set anew by its next connection.
            if (device)
                devices_[d] = *device;
            else
                devices_.erase(d);
            Base::incomingConnection(d);
        });
    }

private:
    ProxyGate *gate_;
    std::function<void(QTcpSocket *)> hold_;
    std::map<qintptr, ProxyGate::Device> devices_;
};

}  // namespace cloud::server

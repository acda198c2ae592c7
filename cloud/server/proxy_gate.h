#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QAbstractSocket;

namespace cloud::server {

// The address a connection is counted by: the device's own, as the connection's balancer named
// it, else the connection's peer.
QString deviceAddress(const QAbstractSocket &socket);
quint16 devicePort(const QAbstractSocket &socket);

// Looks at each new connection's first bytes before anything else reads them. From a balancer
// the operator trusts they must be a PROXY header (version 1 or 2), which is taken off and names
// the device; from any other peer a PROXY header is refused. The connection is handed on without
// the header, its bytes after it unread (a TLS handshake may follow).
class ProxyGate final : public QObject {
public:
    struct Device {
        QHostAddress address;
        quint16 port = 0;
    };
    // `trusted`: the balancers' networks (address, prefix length); a connection whose first bytes
    // do not come within `waitMs` is closed.
    ProxyGate(QList<QPair<QHostAddress, int>> trusted, int waitMs, QObject *parent);
    // Connections still being looked at are closed.
    ~ProxyGate() override;

    // Takes the connection on socket `descriptor`; `pass` gets it (with the device its balancer
    // named, if any) once its first bytes have been looked at, or never when it is refused
    // (closed then).
    void admit(qintptr descriptor, std::function<void(qintptr, std::optional<Device>)> pass);

    // Marks `socket` (which took over the descriptor) with the device its balancer named.
    static void mark(QAbstractSocket &socket, const Device &device);

private:
    bool trusts(const QHostAddress &peer) const;

    QList<QPair<QHostAddress, int>> trusted_;
    int waitMs_;
};

}  // namespace cloud::server

#pragma once

#include "server_fixture.h"

#include <QTcpSocket>

namespace server_testing {

// Sends `bytes` on a connection of its own; what came back before the server closed it (or
// `waitMs` passed). With `hangUp` the connection is closed at once, the answer never read.
inline QByteArray exchange(quint16 port, const QByteArray &bytes, bool hangUp = false, int waitMs = 3000) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return "no connection";
    socket.write(bytes);
    if (hangUp) {
        socket.flush();
        socket.abort();
        return {};
    }
    QByteArray answer;
    waitUntil(
        [&] {
            answer += socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState;
        },
        waitMs);
    return answer + socket.readAll();
}

}  // namespace server_testing

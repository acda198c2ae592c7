/*
 * Listens on a loopback port for jobs sent over real sockets and keeps their bytes in one record
 * per connection. Qt's event loop drives it: a new connection adds a record, its socket's signals
 * fill that record, and the accessors read what has arrived so far. A test therefore has to let
 * events run between sending and asking.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace testing_support {

// A raw TCP printer on 127.0.0.1 that records what it receives, one job per connection.
// `stall` accepts connections but never reads, so a large job fills the socket buffers.
class LoopbackPrinter {
public:
    enum class Mode { record, stall };

    explicit LoopbackPrinter(Mode mode = Mode::record) : mode_(mode) {
        // Port 0 lets the system choose a free port, which port() then reports.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    ~LoopbackPrinter() {
        for (const auto &c : conns_) {
            // The sockets are children of server_ and go with it, so their handlers are cut off
            // first and none runs during teardown.
            if (c->socket) QObject::disconnect(c->socket, nullptr, nullptr, nullptr);
        }
    }
    LoopbackPrinter(const LoopbackPrinter &) = delete;
    LoopbackPrinter &operator=(const LoopbackPrinter &) = delete;

    int port() const { return server_.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // What each connection sent, in the order the connections came.
    QList<QByteArray> jobs() const {
        QList<QByteArray> all;
        for (const auto &c : conns_) all.append(c->bytes);
        return all;
    }
    int connections() const { return conns_.size(); }
    // Connections the sender has closed.
    int finished() const {
        int n = 0;
        for (const auto &c : conns_) n += c->closed ? 1 : 0;
        return n;
    }

private:
    struct Conn {
        // Becomes null once the socket is deleted, while the bytes stay readable in the record.
        QPointer<QTcpSocket> socket;
        QByteArray bytes;
        bool closed = false;
    };

    void accept() {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            auto conn = std::make_shared<Conn>();
            conn->socket = socket;
            conns_.append(conn);
            if (mode_ == Mode::stall) {
                socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
                // With a one-byte read buffer Qt stops draining the system's buffer. No handlers
                // are attached either, so a stalled connection shows as an empty job and
                // finished() never counts it.
                socket->setReadBufferSize(1);
                continue;
            }
            auto take = [conn] {
                if (conn->socket && conn->socket->isOpen()) conn->bytes += conn->socket->readAll();
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, take);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [conn, take] {
                // Takes any bytes left at the close before the job counts as finished.
                take();
                conn->closed = true;
                if (conn->socket) conn->socket->deleteLater();
            });
        }
    }

    Mode mode_;
    QTcpServer server_;
    QList<std::shared_ptr<Conn>> conns_;
};

}  // namespace testing_support

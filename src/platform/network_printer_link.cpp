/*
 * Prints over TCP with one socket for each probe or job. Both go through connectWithin, which
 * turns a failed or late connection into PrinterLinkError; probe reduces that to false, send lets
 * it through. After connecting, send queues the bytes, waits for them to drain, then closes.
 * SocketOwner cuts whatever is still open however the coroutine ends.
 */
#include "platform/network_printer_link.h"

#include "core/utils/clock.h"
#include "platform/signal_wait.h"

#include <QPointer>
#include <QTcpSocket>

namespace {

// The socket goes with deleteLater: it may be inside one of its own signals when the job ends.
struct SocketOwner {
    QPointer<QTcpSocket> socket = new QTcpSocket;
    ~SocketOwner() {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
};

QCoro::Task<> connectWithin(QTcpSocket *socket, const QString &host, int port, int64_t timeoutMs) {
    SignalWait waiting(socket, timeoutMs);
    // Signals are registered before connecting, so an early failure is not missed.
    waiting.on(socket, &QTcpSocket::connected).on(socket, &QTcpSocket::errorOccurred);
    socket->connectToHost(host, static_cast<quint16>(port));
    const bool signalled = co_await waiting.wait();
    if (!socket) throw PrinterLinkError("socket closed");
    // The socket's state decides, not the signal: a connection that is up counts even if the wait
    // timed out.
    if (socket->state() == QAbstractSocket::ConnectedState) co_return;
    if (!signalled) throw PrinterLinkError("Connection timeout");
    throw PrinterLinkError(socket->errorString().toStdString());
}

}  // namespace

QCoro::Task<bool> TcpPrinterLink::probe(QString host, int port, int64_t timeoutMs) {
    SocketOwner owner;
    QTcpSocket *socket = owner.socket;
    try {
        {
            auto step = connectWithin(socket, host, port, timeoutMs);
            co_await step;
        }
    } catch (const PrinterLinkError &) {
        co_return false;
    }
    socket->disconnectFromHost();
    co_return true;
}

QCoro::Task<> TcpPrinterLink::send(QString host, int port, QByteArray bytes, std::shared_ptr<WriteFlags> flags,
                                   std::shared_ptr<LinkAbort> abort) {
    SocketOwner owner;
    QPointer<QTcpSocket> socket = owner.socket;
    if (abort) {
        // The weak pointer makes a late call do nothing. An abort during the drain takes the
        // socket out of ConnectedState, which the loop below turns into an exception.
        abort->abort = [socket] {
            if (socket) socket->abort();
        };
    }
    {
        auto step = connectWithin(socket, host, port, kConnectMs);
        co_await step;
    }

    // bytesToWrite() draining to 0 means the system took every byte; flush() alone proves nothing.
    socket->write(bytes);
    // One deadline covers the whole drain: if the first bytesWritten comes after 30 s, the next
    // wait gets the remaining 15 s, not a fresh 45 s.
    const int64_t deadline = Clock::instance().elapsedMs() + kDrainMs;
    while (socket && socket->bytesToWrite() > 0) {
        const int64_t left = deadline - Clock::instance().elapsedMs();
        bool signalled = false;
        // With no time left the wait is skipped, and signalled stays false for the timeout branch
        // below.
        if (left > 0) {
            SignalWait progress(socket, left);
            progress.on(socket.data(), &QTcpSocket::bytesWritten)
                .on(socket.data(), &QTcpSocket::errorOccurred)
                .on(socket.data(), &QTcpSocket::disconnected);
            signalled = co_await progress.wait();
        }
        if (!socket) throw PrinterLinkError("socket closed");
        if (socket->state() != QAbstractSocket::ConnectedState) {
            if (flags) flags->uncertain = true;  // some bytes may have gone before the break
            throw PrinterLinkError(socket->errorString().toStdString());
        }
        if (!signalled) {
            if (flags) flags->uncertain = true;
            throw PrinterLinkError("printer stopped draining (timeout)");
        }
    }
    if (!socket) throw PrinterLinkError("socket closed");

    socket->disconnectFromHost();
    // The close may already be complete, and then no disconnected signal is left to wait for.
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
        SignalWait closing(socket, kCloseMs);
        closing.on(socket.data(), &QTcpSocket::disconnected);
        co_await closing.wait();
    }
    if (abort) abort->abort = {};
    // A close that did not finish in time is cut by the owner; the job still counts as sent.
}

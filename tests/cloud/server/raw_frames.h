#pragma once

#include "server_fixture.h"

#include <QTcpSocket>
#include <QtEndian>

#include <optional>

namespace server_testing {

// A WebSocket spoken byte by byte over a plain TCP socket, to send the frames and handshakes no
// WebSocket client would.
class RawFrames {
public:
    static QByteArray handshake(const QByteArray &fields =
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\n") {
        return "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + fields + "\r\n";
    }

    // Connects and sends `request`; the answer's head is in answer().
    explicit RawFrames(quint16 port, const QByteArray &request = handshake()) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!waitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; })) return;
        socket_.write(request);
        waitUntil([&] {
            in_ += socket_.readAll();
            return in_.contains("\r\n\r\n") || socket_.state() != QAbstractSocket::ConnectedState;
        });
        const qsizetype end = in_.indexOf("\r\n\r\n");
        answer_ = end < 0 ? in_ : in_.left(end);
        in_ = end < 0 ? QByteArray() : in_.mid(end + 4);
    }

    const QByteArray &answer() const { return answer_; }
    bool upgraded() const { return answer_.startsWith("HTTP/1.1 101"); }
    QTcpSocket &socket() { return socket_; }
    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

    // A client frame: its first byte (FIN, RSV, opcode) and payload, masked unless told, declaring
    // `declared` bytes when given (the payload then may be shorter or empty).
    static QByteArray frame(quint8 first, const QByteArray &payload, bool masked = true,
                            std::optional<qint64> declared = std::nullopt) {
        const qint64 length = declared.value_or(payload.size());
        QByteArray f(1, char(first));
        const char maskBit = masked ? char(0x80) : char(0);
        if (length < 126) {
            f.append(char(maskBit | char(length)));
        } else if (length <= 0xFFFF) {
            f.append(char(maskBit | 126));
            f.append(char(length >> 8)).append(char(length & 0xFF));
        } else {
            f.append(char(maskBit | 127));
            for (int shift = 56; shift >= 0; shift -= 8) f.append(char((quint64(length) >> shift) & 0xFF));
        }
        if (!masked) return f + payload;
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        f.append(mask, 4);
        QByteArray body = payload;
        for (qsizetype i = 0; i < body.size(); ++i) body[i] = char(body[i] ^ mask[i % 4]);
        return f + body;
    }
    static QByteArray binary(const QByteArray &payload) { return frame(0x82, payload); }

    void send(const QByteArray &bytes) { socket_.write(bytes); }

    struct Frame {
        quint8 opcode = 0;
        bool fin = false;
        QByteArray payload;
        // A close frame's code (0: none).
        quint16 closeCode() const { return payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 0; }
    };
    // The server's next frame, or nullopt when none came in time (or the connection ended first).
    std::optional<Frame> next(int ms = 5000) {
        std::optional<Frame> got;
        waitUntil(
            [&] {
                in_ += socket_.readAll();
                got = take();
                return got.has_value() || socket_.state() != QAbstractSocket::ConnectedState;
            },
            ms);
        if (!got) got = take();
        return got;
    }
    // What came after the answer's head and was not taken as a frame.
    const QByteArray &received() const { return in_; }
    bool waitClosed(int ms = 5000) {
        return waitUntil(
            [&] {
                in_ += socket_.readAll();
                return socket_.state() == QAbstractSocket::UnconnectedState;
            },
            ms);
    }

private:
    std::optional<Frame> take() {
        if (in_.size() < 2) return std::nullopt;
        const quint8 b0 = quint8(in_[0]), b1 = quint8(in_[1]);
        qint64 length = b1 & 0x7F;
        qsizetype at = 2;
        if (length == 126) {
            if (in_.size() < 4) return std::nullopt;
            length = qFromBigEndian<quint16>(in_.constData() + 2);
            at = 4;
        } else if (length == 127) {
            if (in_.size() < 10) return std::nullopt;
            length = qint64(qFromBigEndian<quint64>(in_.constData() + 2));
            at = 10;
        }
        if (in_.size() < at + length) return std::nullopt;
        Frame f{quint8(b0 & 0x0F), bool(b0 & 0x80), in_.mid(at, length)};
        in_.remove(0, at + length);
        return f;
    }

    QTcpSocket socket_;
    QByteArray answer_;
    QByteArray in_;
};

}  // namespace server_testing

/*
 * Gives fetch tests a local endpoint that they steer through public fields. Incoming bytes gather
 * in a buffer until a blank line ends the request head; the request is then counted and answered
 * with the status and body set at that moment. It works through Qt signals, so an event loop must
 * be running.
 */
#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

// A one-route HTTP server on 127.0.0.1 for fetch tests: answers every GET with the set
// status and body, or never answers when `silent`.
class FakeHttpServer : public QObject {
public:
    FakeHttpServer() {
        // Port 0 lets the system pick a free port, which url() then reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s]() {
                    buffer_ += s->readAll();
                    if (!buffer_.contains("\r\n\r\n")) return;
                    buffer_.clear();
                    // Counted before the silent check, so unanswered requests show up too.
                    ++requests;
                    if (silent) return;
                    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) +
                                       " X\r\nContent-Length: " + QByteArray::number(body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + body;
                    s->write(reply);
                    // Closes only after the pending reply has been written.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString &path = QStringLiteral("/logo.png")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    int status = 200;
    QByteArray body;
    bool silent = false;
    int requests = 0;

private:
    QTcpServer server_;
    QByteArray buffer_;
};

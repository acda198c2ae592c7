#pragma once

#include "server_fixture.h"

#include "cloud/wire/wire_protocol.h"

#include <QCborMap>
#include <QWebSocket>

#include <variant>

namespace server_testing {

namespace wire = cloud::wire;

// A connection speaking the wire protocol by hand, to send what no well-behaved device would.
class RawLink {
public:
    // Open, with nothing said yet: the test speaks first.
    explicit RawLink(const QUrl &url) {
        QObject::connect(&socket_, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray &b) { received_.push_back(wire::decode(b)); });
        socket_.open(url);
        EXPECT_TRUE(waitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; }));
    }
    // Open and welcomed, signed in with `token` (signed out when empty).
    RawLink(const QUrl &url, const QString &token) : RawLink(url) {
        QCborMap hello{{QStringLiteral("version"), wire::kProtocolVersion}};
        if (!token.isEmpty()) hello.insert(QStringLiteral("token"), token);
        welcome_ = request({wire::kind::hello, 0, hello});
    }

    const wire::Message &welcome() const { return welcome_; }

    // Sends `m` without waiting; returns its id.
    qint64 post(wire::Message m) {
        if (m.kind != wire::kind::hello) m.id = nextId_++;
        socket_.sendBinaryMessage(wire::encode(m));
        return m.id;
    }

    // Waits for the answer with `id` (or the connection's refusal).
    wire::Message answerTo(qint64 id) {
        std::optional<wire::Message> found;
        waitUntil([&] {
            for (const auto &r : received_)
                if (r.id == id || r.kind == wire::kind::refused) {
                    found = r;
                    return true;
                }
            return socket_.state() != QAbstractSocket::ConnectedState;
        });
        return found.value_or(wire::Message{wire::kind::refused, 0, {}});
    }

    wire::Message request(wire::Message m) { return answerTo(post(std::move(m))); }

    static std::variant<cloud::CommitResult, cloud::Error> outcomeOf(const wire::Message &answer) {
        if (answer.kind == wire::kind::ok) return wire::decodeCommitResult(answer.body);
        if (answer.body.isMap()) return wire::decodeError(answer.body);
        return cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("no answer"));
    }

    std::variant<cloud::CommitResult, cloud::Error> commit(const cloud::CommitRequest &r) {
        return outcomeOf(request({wire::kind::commit, 0, wire::encodeCommitRequest(r)}));
    }

    QWebSocket &socket() { return socket_; }
    // Everything the server said on this connection, in order.
    const std::vector<wire::Message> &received() const { return received_; }

private:
    QWebSocket socket_;
    std::vector<wire::Message> received_;
    wire::Message welcome_;
    qint64 nextId_ = 1;
};

}  // namespace server_testing

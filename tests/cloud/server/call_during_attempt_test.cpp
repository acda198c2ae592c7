// A call made while the link is still being set up (a device's first reads at start) waits for
// the welcome instead of failing as offline; it fails once the attempt fails or runs too long.
#include "server_fixture.h"

#include "cloud/wire/wire_protocol.h"
#include "support/test_support.h"

#include <QCborMap>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <exception>
#include <optional>

using namespace cloud;
using namespace server_testing;

namespace {

// A hand-held server: hears every message, welcomes only when told.
struct HandHeldServer {
    QWebSocketServer server{QStringLiteral("hand-held"), QWebSocketServer::NonSecureMode};
    QWebSocket *peer = nullptr;
    std::vector<wire::Message> heard;

    HandHeldServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QWebSocket::binaryMessageReceived,
                             [this](const QByteArray &b) { heard.push_back(wire::decode(b)); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())); }
};

// The outcome of a document read started now and run on the event loop.
struct Read {
    std::optional<RemoteDocument> document;
    std::optional<ErrorCode> error;
    bool done() const { return document || error; }
};

std::shared_ptr<Read> startRead(NetworkTransport &link, const QString &path) {
    auto read = std::make_shared<Read>();
    auto task = [](NetworkTransport *l, QString p, std::shared_ptr<Read> r) -> QCoro::Task<> {
        try {
            auto getting = l->getDocument(p);
            r->document = co_await getting;
        } catch (const Error &e) {
            r->error = e.code();
        }
    };
    QCoro::connect(task(&link, path, read), &link, [] {});
    return read;
}

TEST(NetworkTransportAttempt, ACallDuringTheGreetingGoesOutAfterTheWelcome) {
    HandHeldServer server;
    NetworkOptions options;
    options.url = server.url();
    NetworkTransport link(options, QStringLiteral("token"));
    link.start();
    ASSERT_TRUE(waitUntil([&] { return !server.heard.empty(); }));  // the hello; no welcome yet

    const auto read = startRead(link, QStringLiteral("restaurants/r1"));
    waitUntil([&] { return read->done(); }, 300);
    EXPECT_FALSE(read->done()) << "a call during the greeting failed as offline";
    EXPECT_EQ(server.heard.size(), 1u) << "a call went out before the welcome";

    server.peer->sendBinaryMessage(wire::encode({wire::kind::welcome, 0, QCborMap{}}));
    ASSERT_TRUE(waitUntil([&] { return server.heard.size() == 2; }));
    const wire::Message get = server.heard.at(1);
    EXPECT_EQ(get.kind, wire::kind::get);
    EXPECT_EQ(get.body.toString(), QStringLiteral("restaurants/r1"));
    RemoteDocument missing;
    missing.path = QStringLiteral("restaurants/r1");
    server.peer->sendBinaryMessage(wire::encode({wire::kind::ok, get.id, wire::encodeDocument(missing)}));
    ASSERT_TRUE(waitUntil([&] { return read->done(); }));
    ASSERT_TRUE(read->document) << "the held call failed after the welcome";
    EXPECT_EQ(read->document->path, QStringLiteral("restaurants/r1"));
    link.stop();
}

TEST(NetworkTransportAttempt, AHeldCallFailsAsOfflineWhenTheAttemptFailsOrRunsTooLong) {
    // Nothing listens on the port: the attempt fails, and with it the call.
    QTcpServer reserve;
    ASSERT_TRUE(reserve.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = reserve.serverPort();
    reserve.close();
    NetworkOptions refused;
    refused.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(deadPort));
    NetworkTransport lonely(refused, QStringLiteral("token"));
    lonely.start();
    const auto first = startRead(lonely, QStringLiteral("restaurants/r1"));
    ASSERT_TRUE(waitUntil([&] { return first->done(); }));
    EXPECT_EQ(first->error, ErrorCode::Unavailable);
    // Between attempts the link is down: a call fails at once.
    const auto between = startRead(lonely, QStringLiteral("restaurants/r1"));
    ASSERT_TRUE(waitUntil([&] { return between->done(); }, 100));
    EXPECT_EQ(between->error, ErrorCode::Unavailable);
    lonely.stop();

    // A server that never welcomes: the call gives up after the attempt's wait.
    HandHeldServer silent;
    NetworkOptions options;
    options.url = silent.url();
    options.attemptWaitMs = 200;
    NetworkTransport link(options, QStringLiteral("token"));
    link.start();
    const auto held = startRead(link, QStringLiteral("restaurants/r1"));
    ASSERT_TRUE(waitUntil([&] { return held->done(); }, 3000));
    EXPECT_EQ(held->error, ErrorCode::Unavailable);
    link.stop();
}

}  // namespace

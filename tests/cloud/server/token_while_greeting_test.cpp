// A sign-in that finishes while the hello is on its way still reaches the server: a restored
// session's refresh at start used to leave the device signed out on that connection for good.
#include "server_fixture.h"

#include "cloud/wire/wire_protocol.h"

#include <QCborMap>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace cloud;
using namespace server_testing;

namespace {

TEST(NetworkTransportToken, ATokenSetDuringTheGreetingIsSentAfterTheWelcome) {
    QWebSocketServer server(QStringLiteral("hand-held"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QWebSocket *peer = nullptr;
    std::vector<wire::Message> heard;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QWebSocket::binaryMessageReceived,
                         [&](const QByteArray &b) { heard.push_back(wire::decode(b)); });
    });

    NetworkOptions options;
    options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort()));
    auto link = std::make_shared<NetworkTransport>(options, QString());
    link->start();
    ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
    ASSERT_EQ(heard.front().kind, wire::kind::hello);
    EXPECT_TRUE(heard.front().body.toMap().value(QStringLiteral("token")).toString().isEmpty());

    link->setToken(QStringLiteral("fresh-token"));  // the server has not welcomed the device yet
    peer->sendBinaryMessage(wire::encode({wire::kind::welcome, 0, QCborMap{}}));
    ASSERT_TRUE(waitUntil([&] { return link->isOnline() && heard.size() >= 2; }));
    EXPECT_EQ(heard.at(1).kind, wire::kind::auth);
    EXPECT_EQ(heard.at(1).body.toString(), QStringLiteral("fresh-token"));
    link->stop();
}

}  // namespace

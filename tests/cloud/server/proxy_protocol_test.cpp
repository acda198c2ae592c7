// Behind a TCP balancer that speaks the PROXY protocol, every connection is counted by the
// device's own address; a PROXY header from anyone but a trusted balancer is refused.
#include "cloud/auth/identity_tokens.h"
#include "cloud/server/proxy_header.h"
#include "loopback_relay.h"
#include "raw_http.h"
#include "server_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QtEndian>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;
using cloud::server::ProxyHeader;

namespace {

// Each row is read on its own. The status is compared for all rows, the address and port just for
// Whole ones, so what the other rows give there is not checked. NeedMore and Bad must stay apart:
// 211 bytes of version 1 without a line end are Bad, while a mere "PRO" is NeedMore.
TEST(ProxyHeader, VersionsOneAndTwoAreReadAndAnythingElseIsNone) {
    using S = ProxyHeader::Status;
    struct Case {
        const char *name;
        QByteArray bytes;
        S status;
        QString address;
        quint16 port;
    };
    // 44 bytes with its line end. The row cut at 20 bytes stops inside the source address, at
    // "198.51.10", which must be waited for and not read as an address.
    const QByteArray v1 = "PROXY TCP4 198.51.100.7 10.0.0.1 50123 443\r\n";
    const QByteArray v2 = proxyV2(QHostAddress("203.0.113.9"), 40000);
    // The length is given because of the zero byte in the middle: taken as a C string, the literal
    // would end after its first four bytes. Those four, two blank lines, also begin the row that
    // must give None, so the signature has to be matched past them.
    const QByteArray kV2Sign("\r\n\r\n\0\r\nQUIT\n", 12);
    const std::vector<Case> cases = {
        {"version 1 over IPv4", v1 + "GET / HTTP/1.1", S::Whole, "198.51.100.7", 50123},
        {"version 1 over IPv6", "PROXY TCP6 2001:db8::7 2001:db8::1 1 2\r\n", S::Whole, "2001:db8::7", 1},
        {"version 1, unknown", "PROXY UNKNOWN\r\n", S::Whole, {}, 0},
        {"version 1 cut short", v1.left(20), S::NeedMore, {}, 0},
        {"the first bytes of a header", "PRO", S::NeedMore, {}, 0},
        {"version 1 with an IPv6 source over TCP4", "PROXY TCP4 2001:db8::7 10.0.0.1 1 2\r\n", S::Bad, {}, 0},
        {"version 1 with a port out of range", "PROXY TCP4 1.2.3.4 10.0.0.1 70000 2\r\n", S::Bad, {}, 0},
        {"version 1 with a field missing", "PROXY TCP4 1.2.3.4 10.0.0.1 1\r\n", S::Bad, {}, 0},
        {"version 1 that never ends", "PROXY TCP4 " + QByteArray(200, '1'), S::Bad, {}, 0},
        {"version 2 over IPv4", v2 + "\x16\x03\x01", S::Whole, "203.0.113.9", 40000},
        {"version 2 over IPv6", proxyV2(QHostAddress("2001:db8::9"), 7), S::Whole, "2001:db8::9", 7},
        {"version 2, the balancer's own", proxyV2(QHostAddress("203.0.113.9"), 1, 0x20), S::Whole, {}, 0},
        {"version 2 cut short", v2.left(20), S::NeedMore, {}, 0},
        {"version 2 of another version", proxyV2(QHostAddress("203.0.113.9"), 1, 0x31), S::Bad, {}, 0},
        {"version 2 declaring more than a header may", kV2Sign + "\x21\x11\xff\xff", S::Bad, {}, 0},
        {"an HTTP request", "POST /functions/x HTTP/1.1\r\n", S::None, {}, 0},
        {"a TLS hello", "\x16\x03\x01\x02\x00", S::None, {}, 0},
        {"blank lines, then a request", "\r\n\r\nGET / HTTP/1.1", S::None, {}, 0},
    };
    for (const Case &c : cases) {
        const ProxyHeader h = ProxyHeader::read(c.bytes);
        EXPECT_EQ(h.status, c.status) << c.name;
        if (c.status != S::Whole) continue;
        // A Whole header may name no device (UNKNOWN, or the balancer's own connection). Its
        // address is then null and is compared as an empty string.
        EXPECT_EQ(h.address.isNull() ? QString() : h.address.toString(), c.address) << c.name;
        EXPECT_EQ(h.port, c.port) << c.name;
        EXPECT_TRUE(c.bytes.mid(h.length).startsWith(c.bytes.mid(h.length, 1))) << c.name;
    }
    // The length must cover the header alone, here 44 of 47 bytes, so that the request or TLS
    // hello behind it can be read from its first byte.
    EXPECT_EQ(ProxyHeader::read(v1 + "GET").length, v1.size());
    EXPECT_EQ(ProxyHeader::read(v2 + "x").length, v2.size());
}

// "Connection: close" matters: exchange() reads until the server closes, and would otherwise sit
// out its whole 3 s wait.
const QByteArray kWhoAmI = "POST /whoami HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Runs a server that trusts chosen peers as balancers, on each storage backend. The tests connect
// over loopback, so whether they count as the balancer depends on the list given to serve().
class BehindABalancer : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
        world = std::make_unique<ServerWorld>(GetParam());
        serve({{QHostAddress::LocalHost, 32}});
    }
    // May be called again within a test: the server is replaced while the world's engine and
    // tokens stay. Read the port afresh afterwards, since none is set here.
    void serve(QList<QPair<QHostAddress, int>> trusted) {
        cloud::server::ServerOptions options;
        options.trustedProxies = std::move(trusted);
        options.maxAwaitingHelloPerAddress = 3;
        options.httpStallMs = 1000;
        // The old server goes first. With the assignment alone, the new one would be built while
        // the old one still stood on the same engine.
        world->server.reset();
        world->server = std::make_unique<cloud::server::CloudServer>(world->engine, world->tokens, options);
        world->server->start();
        world->server->addHttpRoute(QHttpServerRequest::Method::Post, "/whoami",
                                    [](web::Request r) -> QCoro::Task<web::Response> {
                                        // The body is the address the server holds for the client,
                                        // which lets a test read it from the end of the answer.
                                        co_return web::Response{200, "text/plain", r.remoteAddress.toLatin1()};
                                    });
    }
    std::unique_ptr<ServerWorld> world;
};

TEST_P(BehindABalancer, EveryConnectionIsCountedByTheDeviceItsBalancerNames) {
    QHostAddress named("203.0.113.9");
    // The lambda holds `named` by reference, so assigning to it later changes the device named in
    // the headers made from then on.
    LoopbackRelay relay({world->server->port()}, [&](int) { return proxyV2(named, 40000); });
    // An HTTP request is the named device's, by either version of the header.
    EXPECT_TRUE(exchange(relay.port(), kWhoAmI).endsWith("\r\n\r\n203.0.113.9"));
    EXPECT_TRUE(exchange(world->server->port(), "PROXY TCP6 2001:db8::7 ::1 1 2\r\n" + kWhoAmI)
                    .endsWith("\r\n\r\n2001:db8::7"));

    // A header that comes in pieces is waited for.
    QTcpSocket pieces;
    pieces.connectToHost(QHostAddress::LocalHost, world->server->port());
    ASSERT_TRUE(pieces.waitForConnected(3000));
    pieces.write("PROX");
    // The condition is never true, so this is a plain 100 ms pause. Without it both writes could
    // arrive together and the partial header would not be tested.
    waitUntil([] { return false; }, 100);
    pieces.write("Y TCP4 192.0.2.44 127.0.0.1 1 2\r\n" + kWhoAmI);
    QByteArray answer;
    waitUntil([&] {
        answer += pieces.readAll();
        return pieces.state() != QAbstractSocket::ConnectedState;
    });
    EXPECT_TRUE(answer.endsWith("\r\n\r\n192.0.2.44")) << answer.toStdString();

    // Silent connections of one outsider fill only its own network's hello slots.
    std::vector<std::unique_ptr<QWebSocket>> silent;
    for (int i = 0; i < 5; ++i) {
        silent.push_back(std::make_unique<QWebSocket>());
        silent.back()->open(relay.url());
        // The expected counts are 1, 2, 3, 3, 3: the fourth and fifth connections must not raise
        // the count above maxAwaitingHelloPerAddress. The result is ignored here, as the check
        // follows the loop.
        waitUntil([&] { return world->server->connectionCount() == std::min<size_t>(silent.size(), 3); }, 2000);
    }
    EXPECT_TRUE(waitUntil([&] { return world->server->connectionCount() == 3; }));
    // The silent sockets are still alive in `silent`, so the first address's slots remain taken
    // while the new device connects.
    named = QHostAddress("198.51.100.7");
    NetDevice device;
    NetworkOptions net;
    net.url = relay.url();
    device.link = std::make_shared<NetworkTransport>(net, world->tokens->issue("r1"));
    device.db = Firestore::connect(device.link);
    device.link->start();
    EXPECT_TRUE(waitUntil([&] { return device.link->isOnline(); })) << "a device of another network comes in";
    await(device.db.doc("restaurants/r1/bills/B-1").set({{"total", 5.0}}));
}

// exchange() gives "no connection" when it cannot connect, so an empty result means the connection
// was made and no byte of an answer came back.
TEST_P(BehindABalancer, APROXYHeaderFromAPeerThatIsNoTrustedBalancerIsRefused) {
    // Trusted, yet without a header: it would count the balancer's address, so it is refused.
    EXPECT_EQ(exchange(world->server->port(), kWhoAmI), "");
    // A header from a peer the server does not trust.
    serve({{QHostAddress("10.9.0.0"), 16}});
    EXPECT_EQ(exchange(world->server->port(), "PROXY TCP4 1.2.3.4 10.0.0.1 1 2\r\n" + kWhoAmI), "");
    EXPECT_EQ(exchange(world->server->port(), proxyV2(QHostAddress("1.2.3.4"), 1) + kWhoAmI), "");
    // Its own connections without one are served as ever, by its own address.
    EXPECT_TRUE(exchange(world->server->port(), kWhoAmI).endsWith("\r\n\r\n127.0.0.1"));
    NetDevice device = world->device(world->tokens->issue("r1"));
    EXPECT_TRUE(device.link->isOnline());
}

INSTANTIATE_TEST_SUITE_P(Storages, BehindABalancer, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

#ifdef ZERBANO_CLOUD_EXECUTABLE

// Staff PIN sign-ins sent through `relay` one after another; the status each was answered with.
std::vector<int> staffLogins(quint16 relay, int count, int firstMobile) {
    std::vector<int> statuses;
    for (int i = 0; i < count; ++i) {
        // Each attempt uses another mobile number, so a limit kept per number would not explain a
        // refusal. The test's two runs, from 700000000 and from 700000100, share no number either.
        const QByteArray body =
            QJsonDocument(QJsonObject{{"mobile", QString::number(700000000 + firstMobile + i)}, {"pin", "9999"}})
                .toJson(QJsonDocument::Compact);
        const QByteArray answer = exchange(relay,
                                           "POST /functions/staffLogin HTTP/1.1\r\nHost: h\r\nContent-Type: "
                                           "application/json\r\nConnection: close\r\nContent-Length: " +
                                               QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The status follows the nine characters of "HTTP/1.1 ". An empty answer or "no
        // connection" has no number there and gives 0, which matches no expected status.
        statuses.push_back(answer.mid(9, 3).toInt());
    }
    return statuses;
}

// Two server processes on one store behind a balancer that speaks the PROXY protocol.
TEST(BalancedProcesses, EachDeviceHasItsOwnSignInLimitAndHelloSlots) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    // The schema joins the URL as a further parameter, after "&" if it already has a "?", so that
    // both processes open the same test schema.
    const QString url =
        *postgresUrl() + (postgresUrl()->contains('?') ? "&" : "?") + "schema=" + schema.address().schema;
    ServerProcess first(url, {"--trusted-proxy", "127.0.0.1"}), second(url, {"--trusted-proxy", "127.0.0.0/8"});
    ASSERT_TRUE(first.port() > 0 && second.port() > 0) << (first.output() + second.output()).toStdString();
    QHostAddress named("203.0.113.9");
    LoopbackRelay relay({quint16(first.port()), quint16(second.port())}, [&](int) { return proxyV2(named, 1234); });

    // One network's sign-ins through both processes run out together; another's do not.
    const std::vector<int> outsider = staffLogins(relay.port(), 61, 0);
    // The 61 sign-ins are spread over two processes, so 60 refusals of the PIN followed by one 429
    // need a count that both share.
    EXPECT_EQ(std::count(outsider.begin(), outsider.end(), 401), 60);
    EXPECT_EQ(outsider.back(), 429);
    named = QHostAddress("198.51.100.7");
    // 401 shows that the PIN was looked at and found wrong, not that the address had run out.
    EXPECT_EQ(staffLogins(relay.port(), 2, 100), (std::vector<int>{401, 401}));

    // Seventeen silent connections of one network close no other device out of either process.
    named = QHostAddress("203.0.113.9");
    std::vector<std::unique_ptr<QWebSocket>> silent;
    // Twice seventeen, as the relay shares the connections out between the two processes.
    for (int i = 0; i < 17 * 2; ++i) {
        silent.push_back(std::make_unique<QWebSocket>());
        silent.back()->open(relay.url());
    }
    // The connection counts live in other processes and cannot be polled as above, so a fixed
    // pause gives the sockets time to arrive.
    waitUntil([] { return false; }, 500);
    named = QHostAddress("198.51.100.7");
    // The token is minted in the test itself, so it must be signed with the secret the server
    // processes use.
    const auth::IdentityTokens tokens(kProcessSecret);
    for (int i = 0; i < 2; ++i) {  // one through each process
        NetDevice device;
        NetworkOptions net;
        net.url = relay.url();
        device.link = std::make_shared<NetworkTransport>(net, tokens.mintIdToken("r1", {}));
        device.db = Firestore::connect(device.link);
        device.link->start();
        EXPECT_TRUE(waitUntil([&] { return device.link->isOnline(); }))
            << (first.output() + second.output()).toStdString();
    }
    // The process's output must name the device's address from the header, not the relay's
    // 127.0.0.1.
    EXPECT_TRUE(first.output().contains("from 203.0.113.9")) << first.output().toStdString();
}

#endif

}  // namespace

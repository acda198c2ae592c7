// Devices reaching the engine through zerbano-cloud's WebSocket protocol.
#include "server_fixture.h"

#include "cloud/client/network/network_transport.h"
#include "cloud/engine/access_rules.h"
#include "cloud/wire/wire_protocol.h"
#include "core/utils/log.h"

#include <QCborArray>
#include <QCborMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// One line item with an int quantity is enough to check nested lists and maps, and the number
// types inside them, after a trip through the server.
QVariantMap bill(const QString &number, double total) {
    return {
        {"billNumber", number}, {"total", total}, {"items", QVariantList{QVariantMap{{"name", "Tea"}, {"qty", 2}}}}};
}

class ServedCloud : public ::testing::TestWithParam<Backend> {
protected:
    // The Postgres check stands first, so a run it ends here never gets as far as building a world
    // for that backend.
    void SetUp() override {
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
        world = std::make_unique<ServerWorld>(GetParam());
    }

    // Held by pointer because the backend is known only in SetUp. It belongs to the fixture, so it
    // is destroyed after the locals of the test body: the devices and registrations go first, then
    // the server and engine they talk to.
    std::unique_ptr<ServerWorld> world;
};

TEST_P(ServedCloud, SecondDeviceSeesTheTillsBillLive) {
    NetDevice till = world->device(world->tokens->issue("r1"));
    NetDevice tablet = world->device(world->tokens->issue("r1"));
    QueryEvents ev;
    auto reg = tablet.db.collection("restaurants/r1/bills").orderBy("billNumber").listen(ev.onNext(), ev.onError());
    // A listener may first report what the device has in its cache. Waiting for a snapshot with
    // fromCache false means the server has answered, so the emptiness checked next is the server's
    // and the bill written later arrives as a change.
    ASSERT_TRUE(waitUntil([&] { return !ev.snapshots.empty() && !ev.snapshots.back().metadata().fromCache; }));
    EXPECT_TRUE(ev.snapshots.back().empty());

    await(till.db.doc("restaurants/r1/bills/B-1").set(bill("W0001", 250.5)));
    // The await above ends when the till's write is done, which says nothing about the tablet. Its
    // listener hears of the bill separately, so the ids are polled for.
    ASSERT_TRUE(waitUntil([&] { return ev.lastIds() == QStringList{"B-1"}; }));
    const auto &doc = ev.snapshots.back().docs().front();
    EXPECT_DOUBLE_EQ(doc.get("total").toDouble(), 250.5);
    // The quantity went in as an int and comes back as a 64-bit integer: the wire keeps whole
    // numbers whole but not their width. Code that reads documents must not test for
    // QMetaType::Int.
    EXPECT_EQ(doc.get("items").toList().front().toMap().value("qty").typeId(), QMetaType::LongLong);
    EXPECT_FALSE(doc.metadata().hasPendingWrites);

    await(till.db.doc("restaurants/r1/bills/B-1").remove());
    ASSERT_TRUE(waitUntil([&] { return ev.lastIds().isEmpty(); }));
    // The last snapshot holds no documents, but its change list still names the one that left,
    // which is how a listener can tell a removal from a query that never matched.
    EXPECT_EQ(ev.snapshots.back().docChanges().front().type, DocumentChange::Type::Removed);
    EXPECT_TRUE(ev.errors.empty());
    reg.remove();
    // Removing the registration on the tablet reaches the engine over the connection, so the count
    // falls to zero some time later and has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return world->engine->listenerCount() == 0; }));
}

TEST_P(ServedCloud, ADroppedServerIsOfflineAndListenersResumeWithTheQueuedWrites) {
    NetDevice till = world->device(world->tokens->issue("r1"));
    NetDevice tablet = world->device(world->tokens->issue("r1"));
    QueryEvents ev;
    auto reg = tablet.db.collection("restaurants/r1/bills").listen(ev.onNext(), ev.onError());
    ASSERT_TRUE(waitUntil([&] { return !ev.snapshots.empty() && !ev.snapshots.back().metadata().fromCache; }));

    // Read before the reset, as the server object is gone afterwards. The devices keep dialling
    // the address they were given, so the new server must listen on this same port.
    const quint16 port = world->server->port();
    // Only the server goes. The engine and the token issuer stay in the world, so stored data and
    // the tokens already handed out are still good when a new server is put in front of them.
    world->server.reset();  // the server goes away
    ASSERT_TRUE(waitUntil([&] { return !till.link->isOnline() && !tablet.link->isOnline(); }));
    // Going offline shows up as a new snapshot marked fromCache and not as an error, which is why
    // the error list can still be empty at the end.
    EXPECT_TRUE(waitUntil([&] { return ev.snapshots.back().metadata().fromCache; }));

    // The till bills while offline: shown at once, queued until the server is back.
    auto pending = till.db.doc("restaurants/r1/bills/B-7").set(bill("W0007", 99));
    // The write cannot be awaited yet, because it finishes only with the server back. Reading with
    // Source::Cache needs no server and shows the queued write with its pending mark.
    const auto local = await(till.db.doc("restaurants/r1/bills/B-7").get(Source::Cache));
    EXPECT_TRUE(local.metadata().hasPendingWrites);
    EXPECT_FALSE(world->stored("restaurants/r1/bills/B-7"));

    cloud::server::ServerOptions options;
    options.port = port;
    world->server = std::make_unique<cloud::server::CloudServer>(world->engine, world->tokens, options);
    world->server->start();
    // The task is moved because a QCoro task cannot be copied. It is the one started offline, so
    // its completion shows that the queue was sent after the reconnect without the caller writing
    // again.
    await(std::move(pending));
    EXPECT_TRUE(world->stored("restaurants/r1/bills/B-7"));
    // Both conditions are asked of the same snapshot: the bill must be there and must have come
    // from the server. The tablet never calls listen again, so the old registration has resumed by
    // itself.
    ASSERT_TRUE(
        waitUntil([&] { return ev.lastIds() == QStringList{"B-7"} && !ev.snapshots.back().metadata().fromCache; }));
    EXPECT_TRUE(ev.errors.empty());
    EXPECT_TRUE(reg.isActive());
}

TEST_P(ServedCloud, TransactionsAndCountsTravelTheWire) {
    NetDevice a = world->device(world->tokens->issue("r1"));
    NetDevice b = world->device(world->tokens->issue("r1"));
    await(a.db.doc("restaurants/r1/counters/kot").set({{"next", 1}}));
    // Counted outside the body and captured by reference, so that it survives a rerun of the body.
    int attempts = 0;
    // First run: reads next = 1, then the other device adds 10, so the commit rests on a stale
    // read and the body runs again. Second run: reads 11, writes 12 and returns 11. Hence two
    // attempts and an issued number of 11.
    const qlonglong issued = await(a.db.runTransaction<qlonglong>([&](Transaction &t) -> QCoro::Task<qlonglong> {
        ++attempts;
        const DocumentReference ref = a.db.doc("restaurants/r1/counters/kot");
        auto read = t.get(ref);
        const auto s = co_await read;
        // The other device interferes in the first run only. Doing it in each run would make every
        // read stale and the transaction could never commit.
        if (attempts == 1) {
            auto other =
                b.db.doc("restaurants/r1/counters/kot").update(QVariantMap{{"next", FieldValue::increment(10)}});
            co_await other;
        }
        t.update(ref, QVariantMap{{"next", s.get("next").toLongLong() + 1}});
        co_return s.get("next").toLongLong();
    }));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(issued, 11);
    // Both devices wrote to the same document path, so the collection still counts one.
    EXPECT_EQ(await(b.db.collection("restaurants/r1/counters").count()), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServedCloud, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

// A raw connection speaking the protocol by hand.
struct RawPeer {
    QWebSocket socket;
    // Grows for the life of the connection and is never emptied. Tests address answers by
    // position, so taking entries out would shift the indexes that next() relies on.
    std::vector<wire::Message> received;
    bool closed = false;

    explicit RawPeer(const QUrl &url) {
        // Both handlers are attached before the socket opens, so not even an answer sent right
        // after the handshake is missed. They capture this, so the peer has to stay where it was
        // built.
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray &b) { received.push_back(wire::decode(b)); });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(url);
        waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const wire::Message &m) { socket.sendBinaryMessage(wire::encode(m)); }
    void hello(const QString &token) {
        send({wire::kind::hello, 0,
              QCborMap{{QStringLiteral("version"), wire::kProtocolVersion}, {QStringLiteral("token"), token}}});
        // Returns on the first answer of whatever kind, or on closing. The caller has to look at
        // the message to learn whether the token was accepted.
        waitUntil([&] { return !received.empty() || closed; });
    }
    // The next message after `count` received, or the kind "closed".
    wire::Message next(size_t count) {
        // The count is a zero-based index: next(0) gives the first message ever received. An
        // answer that has already arrived is returned at once, and it wins over a closed
        // connection, so a refusal followed by a close is still seen as the refusal. A wait that
        // runs out also gives "closed".
        waitUntil([&] { return received.size() > count || closed; });
        if (received.size() > count) return received[count];
        return {QStringLiteral("closed"), 0, {}};
    }
};

TEST(CloudServer, RefusesWhatIsNotTheProtocolAndGoesOnServing) {
    ServerWorld world(Backend::Sqlite);
    LogCapture log;
    NetDevice good = world.device(world.tokens->issue("r1"));

    struct Case {
        const char *name;
        std::function<void(RawPeer &)> act;
        QString answer;  // the kind of message that answers, or "closed"
        std::optional<ErrorCode> code;
    };
    const std::vector<Case> cases = {
        {"text message", [](RawPeer &p) { p.socket.sendTextMessage("{\"t\":\"get\"}"); }, wire::kind::refused,
         ErrorCode::InvalidArgument},
        {"not CBOR", [](RawPeer &p) { p.socket.sendBinaryMessage(QByteArray("\xff\x00garbage", 9)); },
         wire::kind::refused, ErrorCode::InvalidArgument},
        {"request before hello",
         [](RawPeer &p) {
             p.send({wire::kind::get, 1, QCborValue("restaurants/r1")});
         },
         wire::kind::refused, ErrorCode::FailedPrecondition},
        {"unknown token",
         [](RawPeer &p) {
             // The version has to be one the server takes, so that Unauthenticated can be put down
             // to the token alone.
             p.send(
                 {wire::kind::hello, 0, QCborMap{{QStringLiteral("version"), 1}, {QStringLiteral("token"), "forged"}}});
         },
         wire::kind::refused, ErrorCode::Unauthenticated},
        {"other protocol version",
         [](RawPeer &p) {
             p.send({wire::kind::hello, 0, QCborMap{{QStringLiteral("version"), 99}}});
         },
         wire::kind::refused, ErrorCode::FailedPrecondition},
    };
    // Each case gets a connection of its own, because before the hello a refusal also ends the
    // connection. The closing comes after the message, so it is waited for on its own.
    for (const auto &c : cases) {
        RawPeer peer(world.url());
        c.act(peer);
        const wire::Message answer = peer.next(0);
        EXPECT_EQ(answer.kind, c.answer) << c.name;
        if (c.code) {
            EXPECT_EQ(wire::decodeError(answer.body).code(), *c.code) << c.name;
        }
        EXPECT_TRUE(waitUntil([&] { return peer.closed; })) << c.name << ": the connection stays open";
    }

    // After hello, a bad request fails alone and the connection goes on.
    RawPeer peer(world.url());
    peer.hello(world.tokens->issue("r1"));
    // at() throws when nothing has arrived, so a missing welcome fails the test here and does not
    // read past the end.
    ASSERT_EQ(peer.received.at(0).kind, wire::kind::welcome);
    // The ids differ so that each answer can be matched to its request. A failure that carried
    // another request's id would be caught.
    const std::vector<std::pair<wire::Message, ErrorCode>> bad = {
        {{wire::kind::query, 2, QCborValue(7)}, ErrorCode::InvalidArgument},
        {{wire::kind::commit, 3,
          QCborMap{{QStringLiteral("writes"), QCborArray{QCborMap{{QStringLiteral("kind"), 9}}}}}},
         ErrorCode::InvalidArgument},
        {{wire::kind::get, 4, QCborValue("restaurants/../x")}, ErrorCode::InvalidArgument},
        {{QStringLiteral("shutdown"), 5, {}}, ErrorCode::InvalidArgument},
        {{wire::kind::call, 6, QCborMap{{QStringLiteral("name"), "nothing"}}}, ErrorCode::NotFound},
    };
    // Holds the index of the next answer. The welcome is at 0, so this starts at 1, the five bad
    // requests take 1 to 5, the oversized message 6 and the last get 7. It works only if each
    // message gets exactly one answer, in order.
    size_t seen = peer.received.size();
    for (const auto &[message, code] : bad) {
        peer.send(message);
        const wire::Message answer = peer.next(seen++);
        EXPECT_EQ(answer.kind, wire::kind::fail) << message.kind.toStdString();
        EXPECT_EQ(answer.id, message.id);
        EXPECT_EQ(wire::decodeError(answer.body).code(), code) << message.kind.toStdString();
    }
    // One byte over the limit. The filler carries no request id, so only the kind and the code of
    // the answer are checked.
    QByteArray huge(wire::kMaxMessageBytes + 1, 'x');
    peer.socket.sendBinaryMessage(huge);
    const wire::Message tooBig = peer.next(seen++);
    EXPECT_EQ(tooBig.kind, wire::kind::fail);
    EXPECT_EQ(wire::decodeError(tooBig.body).code(), ErrorCode::InvalidArgument);
    peer.send({wire::kind::get, 8, QCborValue("restaurants/r1")});
    EXPECT_EQ(peer.next(seen++).kind, wire::kind::ok);
    EXPECT_FALSE(peer.closed);

    // The well-behaved device never noticed.
    await(good.db.doc("restaurants/r1/bills/B-1").set(bill("W0001", 10)));
    EXPECT_TRUE(good.link->isOnline());
    EXPECT_TRUE(log.contains("[cloud-server] connection")) << "connections are logged";
    for (const auto &line : log.lines()) EXPECT_FALSE(line.contains("token-r1")) << "a token reached the log";
}

TEST(CloudServer, ATooLargeWriteIsRefusedByTheDeviceItself) {
    ServerWorld world(Backend::Sqlite);
    NetDevice till = world.device(world.tokens->issue("r1"));
    const QString big(int(wire::kMaxMessageBytes / 2) + 10, QLatin1Char('x'));  // over the limit in UTF-16 and CBOR
    QVariantList lines;
    // One string of half the limit plus ten characters would still fit on the wire at one byte per
    // letter. Three of them come to about one and a half times the limit.
    for (int i = 0; i < 3; ++i) lines << big;
    EXPECT_EQ(failure(till.db.doc("restaurants/r1/bills/huge").set({{"lines", lines}})), ErrorCode::InvalidArgument);
    EXPECT_TRUE(till.link->isOnline());
    // A later write on the same device goes through, so the refused one does not stay in the queue
    // and block those behind it.
    await(till.db.doc("restaurants/r1/bills/small").set(bill("W0002", 5)));
    EXPECT_TRUE(world.stored("restaurants/r1/bills/small"));
}

TEST(CloudServer, FunctionsAndHttpRoutesPlugIn) {
    ServerWorld world(Backend::Sqlite);
    // The function is registered on the engine and called by name through the device's link. The
    // uid it returns comes from the caller's token and not from the data sent, which is echoed
    // beside it.
    world.engine->registerFunction("whoAmI", [](const Caller &c, const QVariant &data) -> QCoro::Task<QVariant> {
        co_return QVariantMap{{"uid", c.uid}, {"echo", data}};
    });
    NetDevice device = world.device(world.tokens->issue("r1", {{"role", "cashier"}}));
    const QVariant answer = await(device.link->callFunction("whoAmI", QVariantMap{{"n", 3}}));
    EXPECT_EQ(answer.toMap().value("uid").toString(), "r1");
    EXPECT_EQ(answer.toMap().value("echo").toMap().value("n").toLongLong(), 3);

    // The path works as a prefix: a post to /fn/staffLogin reaches this handler, while /other
    // matches nothing and gets a 404.
    world.server->addHttpRoute(QHttpServerRequest::Method::Post, "/fn/",
                               [](cloud::web::Request request) -> QCoro::Task<cloud::web::Response> {
                                   co_return cloud::web::Response{200, "text/plain", "got " + request.body};
                               });
    QNetworkAccessManager http;
    // The status and body are copied into the pair before the reply is handed to deleteLater, so
    // the result does not depend on the reply's life.
    auto fetch = [&](const QString &path, const QByteArray &body) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(world.server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        QNetworkReply *reply = http.post(request, body);
        waitUntil([&] { return reply->isFinished(); });
        const auto out =
            std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
        reply->deleteLater();
        return out;
    };
    EXPECT_EQ(fetch("/fn/staffLogin", "hello"), std::make_pair(200, QByteArray("got hello")));
    EXPECT_EQ(fetch("/other", "x").first, 404);
}

}  // namespace

namespace {

TEST(CloudServer, AFreshTokenTakesEffectOnTheOpenConnection) {
    ServerWorld world(Backend::Sqlite);
    // Set before the device connects, so even its first write is judged by the rule. The first
    // token names no restaurant and no role, which is why that write is denied and not merely
    // unauthenticated.
    world.engine->setAccessRule(engine::restaurantAccessRule());
    NetDevice tablet = world.device(world.tokens->issue("phone-1"));
    EXPECT_EQ(
        failure(
            tablet.db.doc("restaurants/r1/waiter_orders/WO-1").set({{"status", "placed"}, {"items", QVariantList{}}})),
        ErrorCode::PermissionDenied);
    // The server grants staff access; the device refreshes its token and goes on without reconnecting.
    tablet.link->setToken(world.tokens->issue("phone-1", {{"restaurantUid", "r1"}, {"role", "waiter"}}));
    // Another document than the denied one, so that finding it stored can only be due to the
    // second write.
    await(tablet.db.doc("restaurants/r1/waiter_orders/WO-2").set({{"status", "placed"}, {"items", QVariantList{}}}));
    EXPECT_TRUE(world.stored("restaurants/r1/waiter_orders/WO-2"));
    // Signing out takes the access away again.
    tablet.link->setToken({});
    // Source::Server matters here: the device wrote this document itself, so a cached copy could
    // otherwise answer after the sign-out.
    EXPECT_EQ(failure(tablet.db.doc("restaurants/r1/waiter_orders/WO-2").get(Source::Server)),
              ErrorCode::Unauthenticated);
}

}  // namespace

namespace {

TEST(CloudServer, SilentConnectionsAndListenerFloodsAreBounded) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.helloTimeoutMs = 100;
    options.maxListensPerConnection = 3;
    // The new server replaces the fixture's own so that the small limits apply. No port is carried
    // over, so the peer and the device are created only after this server has started.
    world.server = std::make_unique<cloud::server::CloudServer>(world.engine, world.tokens, options);
    world.server->start();

    RawPeer silent(world.url());
    const wire::Message answer = silent.next(0);
    EXPECT_EQ(answer.kind, wire::kind::refused);
    EXPECT_EQ(wire::decodeError(answer.body).code(), ErrorCode::DeadlineExceeded);
    EXPECT_TRUE(waitUntil([&] { return silent.closed; }));

    NetDevice device = world.device(world.tokens->issue("r1"));
    // Sized once and never resized, so the elements whose callbacks are handed out do not move. It
    // is declared before the registrations, which are therefore destroyed first.
    std::vector<QueryEvents> events(4);
    std::vector<ListenerRegistration> regs;
    // The four collections c0 to c3 are distinct, so they need four listens. With a limit of
    // three, the one for c3 is refused and the others carry on.
    for (int i = 0; i < 4; ++i)
        regs.push_back(device.db.collection(QStringLiteral("restaurants/r1/c%1").arg(i))
                           .listen(events[size_t(i)].onNext(), events[size_t(i)].onError()));
    ASSERT_TRUE(waitUntil([&] { return !events[3].errors.empty(); }));
    EXPECT_EQ(events[3].errors[0].code(), ErrorCode::FailedPrecondition);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(events[size_t(i)].errors.empty());
    // The listens are set up on the restaurant's worker, so the refusal of the fourth can come first.
    EXPECT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 3u; }));
    // Repeats the check after the wait so that a failure prints the actual count, which the true
    // or false of the wait cannot show.
    EXPECT_EQ(world.engine->listenerCount(), 3u);
    EXPECT_TRUE(device.link->isOnline()) << "the device that said hello in time stays";
}

}  // namespace

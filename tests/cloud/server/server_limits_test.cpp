// What one caller can hold of the server is bounded: HTTP bodies before sign-in, connections
// that never say hello, and the changes waiting for devices that do not read.
#include "cloud/value/document_limits.h"
#include "raw_frames.h"
#include "raw_link.h"

#include <QCborMap>
#include <QCborStreamWriter>
#include <QTcpSocket>

#include <atomic>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// The old server is destroyed before the new one starts on the same engine and tokens, so stored
// documents and issued tokens carry over. Until the result is assigned to world.server that
// pointer is null, and world.url() must not be called.
std::unique_ptr<cloud::server::CloudServer> restart(ServerWorld &world, const cloud::server::ServerOptions &options) {
    world.server.reset();
    auto server = std::make_unique<cloud::server::CloudServer>(world.engine, world.tokens, options);
    server->start();
    return server;
}

// The status line answering `request` sent in one piece (and the body's first bytes).
QByteArray statusOf(quint16 port, const QByteArray &request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return "no connection";
    socket.write(request);
    QByteArray answer;
    // Stops at the first complete line or when the connection drops, whichever comes first. The
    // result of the wait is not checked, because a missing answer fails the caller's comparison
    // anyway.
    waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n") || socket.state() != QAbstractSocket::ConnectedState;
    });
    // The server may answer and close in one go, so bytes that arrived together with the close are
    // collected here.
    answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n"));
}

// The status line of the answer to a raw HTTP request that declares a huge body and sends
// only its first bytes: the answer must come without the rest.
QByteArray answerToAHugeBody(quint16 port, const QByteArray &authorization) {
    // The declared length is 200 MiB (200 * 1024 * 1024), while statusOf sends only 4096 bytes of
    // it. A server that waited for the whole body would never answer.
    QByteArray request =
        "POST /fn/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
        "Content-Length: 209715200\r\n";
    if (!authorization.isEmpty()) request += "Authorization: " + authorization + "\r\n";
    return statusOf(port, request + "\r\n" + QByteArray(4096, 'x'));
}

// The same 200 MiB declaration meets two limits. Without a valid token it is over 1024 bytes and
// gets 401, since signing in would allow more. With a token it is still over 64 MiB and gets 413.
// The handler must not run for either.
TEST(ServerLimits, AnHttpBodyIsReadOnlyAsFarAsItsSenderMaySend) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.maxAnonymousHttpBodyBytes = 1024;
    options.maxHttpBodyBytes = 64 * 1024 * 1024;
    world.server = restart(world, options);
    std::atomic<int> handled = 0;  // counted on the workers
    world.server->addHttpRoute(
        QHttpServerRequest::Method::Post, "/fn/",
        [&](cloud::web::Request request) -> QCoro::Task<cloud::web::Response> {
            ++handled;
            // Answers with the size of the body it was given, so the test can tell a whole body
            // from one cut short.
            co_return cloud::web::Response{200, "text/plain", QByteArray::number(request.body.size())};
        });
    const QString token = world.tokens->issue("r1");
    EXPECT_EQ(answerToAHugeBody(world.server->port(), {}), "HTTP/1.1 401 Unauthorized");
    // A token that was never issued makes verify throw, and the sender is then held to the
    // anonymous limit just as if it had sent none.
    EXPECT_EQ(answerToAHugeBody(world.server->port(), "Bearer forged"), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(answerToAHugeBody(world.server->port(), "Bearer " + token.toLatin1()), "HTTP/1.1 413 Payload Too Large");
    EXPECT_EQ(handled, 0);

    // Bodies within the limits still arrive whole, one after another on one connection.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, world.server->port());
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // The sizes sit on either side of the anonymous limit: 1000 bytes pass without a token, while
    // 100,000 are over 1024 and pass only because that request carries one.
    const QByteArray small(1000, 's'), signedIn(100'000, 'b');
    // Both requests are written before any answer is read, so the server must find where the first
    // body ends to see the second request at all.
    socket.write("POST /fn/a HTTP/1.1\r\nHost: h\r\nContent-Length: 1000\r\n\r\n" + small);
    socket.write("POST /fn/b HTTP/1.1\r\nHost: h\r\nAuthorization: Bearer " + token.toLatin1() +
                 "\r\nContent-Length: 100000\r\n\r\n" + signedIn);
    QByteArray answers;
    ASSERT_TRUE(waitUntil([&] {
        // Answers may arrive in pieces or together, so they are gathered in one buffer and the
        // status lines are counted over the whole of it.
        answers += socket.readAll();
        return answers.count("HTTP/1.1 200") == 2;
    }));
    EXPECT_TRUE(answers.contains("\r\n\r\n1000"));
    EXPECT_TRUE(answers.contains("\r\n\r\n100000"));
    EXPECT_EQ(handled, 2);
}

// Each request is shaped to look like something other than a plain HTTP request with a body. The
// two upgrade requests declare 1 GiB against an anonymous limit of 1024 bytes, so a 401 shows that
// the limit applied and no WebSocket was opened.
TEST(ServerLimits, NoHeaderOrHeadShapeOpensASideDoorPastTheHttpLimits) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.maxAnonymousHttpBodyBytes = 1024;
    world.server = restart(world, options);
    std::atomic<int> handled = 0;  // counted on the workers
    world.server->addHttpRoute(QHttpServerRequest::Method::Post, "/fn/",
                               [&](cloud::web::Request) -> QCoro::Task<cloud::web::Response> {
                                   ++handled;
                                   co_return cloud::web::Response{200, "text/plain", "ok"};
                               });
    // Read after the restart, because the port has to be that of the new server.
    const quint16 port = world.server->port();
    // A POST calling itself a WebSocket upgrade is an HTTP request like any other.
    EXPECT_EQ(statusOf(port,
                       "POST /fn/a HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Content-Length: 1073741824\r\n\r\n" +
                           QByteArray(4096, 'x')),
              "HTTP/1.1 401 Unauthorized");
    // A GET handshake that declares a body is no handshake either.
    EXPECT_EQ(statusOf(port,
                       "GET / HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Content-Length: 1073741824\r\n\r\n" +
                           QByteArray(4096, 'x')),
              "HTTP/1.1 401 Unauthorized");
    // A head over 64 KiB is refused also when it arrives in one send.
    EXPECT_EQ(statusOf(port, "POST /fn/a HTTP/1.1\r\nHost: h\r\nX-Pad: " + QByteArray(70 * 1024, 'p') +
                                 "\r\nContent-Length: 2\r\n\r\nhi"),
              "HTTP/1.1 431 Request Header Fields Too Large");
    // This covers the third request too: its two-byte body is well within the limit, so it was
    // refused for the size of its head alone.
    EXPECT_EQ(handled, 0);
    // A device's real handshake still connects.
    NetDevice device = world.device(world.tokens->issue("r1"));
    EXPECT_TRUE(device.link->isOnline());
}

TEST(ServerLimits, ARequestWhoseHeadOrBodyStallsIsDropped) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    // Short enough that the server gives up on a stalled request well before the waits of this
    // test run out.
    options.httpStallMs = 300;
    world.server = restart(world, options);
    world.server->addHttpRoute(QHttpServerRequest::Method::Post, "/fn/",
                               [](cloud::web::Request) -> QCoro::Task<cloud::web::Response> {
                                   co_return cloud::web::Response{200, "text/plain", "ok"};
                               });
    // True only when the server ends the connection, since this side does not close it while
    // waiting. A socket that never connected gives false, so a failed connect cannot pass for a
    // drop.
    const auto dropped = [&](const QByteArray &sent) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, world.server->port());
        if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return false;
        socket.write(sent);
        return waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    };
    // The three cases stall at successive stages: before the first byte, inside the head with no
    // blank line to end it, and inside the body with 9 of 100 declared bytes sent.
    EXPECT_TRUE(dropped("")) << "nothing sent at all";
    EXPECT_TRUE(dropped("POST /fn/a HTTP/1.1\r\nHost: h\r\n")) << "a head that never ends";
    EXPECT_TRUE(dropped("POST /fn/a HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\nonly this"))
        << "a body that never comes";
    // A whole request is answered.
    EXPECT_EQ(statusOf(world.server->port(), "POST /fn/a HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nhi"),
              "HTTP/1.1 200 OK");
}

TEST(ServerLimits, ConnectionsWaitingForTheirHelloAreCappedInAllAndPerAddress) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.maxAwaitingHelloPerAddress = 2;
    world.server = restart(world, options);
    // Opens a WebSocket and sends no hello, so it keeps counting as waiting. The caller must hold
    // on to the pointer: destroying the socket would end the connection and free its place.
    auto silent = [&] {
        auto s = std::make_unique<QWebSocket>();
        s->open(world.url());
        return s;
    };
    auto first = silent(), second = silent();
    // The first two must be counted before the third opens, otherwise chance would decide which of
    // the three is turned away.
    ASSERT_TRUE(waitUntil([&] { return world.server->connectionCount() == 2; }));
    auto third = silent();
    bool thirdClosed = false;
    // Connecting the signal after open() misses nothing, because the socket makes progress only
    // while the event loop runs, and that happens in the wait below.
    QObject::connect(third.get(), &QWebSocket::disconnected, [&] { thirdClosed = true; });
    EXPECT_TRUE(waitUntil([&] { return thirdClosed; })) << "a third silent connection from one address";
    EXPECT_EQ(world.server->connectionCount(), 2u);
    // A real device also waits for its hello at first, so it needs a free place under the cap of
    // two. Closing one silent connection provides it.
    first->close();
    ASSERT_TRUE(waitUntil([&] { return world.server->connectionCount() == 1; }));
    NetDevice device = world.device(world.tokens->issue("r1"));
    EXPECT_TRUE(device.link->isOnline()) << "room again once one left";

    // The limit per address is raised to 10 so that only the total of 1 can be what turns the
    // second connection away.
    options.maxAwaitingHello = 1;
    options.maxAwaitingHelloPerAddress = 10;
    world.server = restart(world, options);
    auto one = silent();
    ASSERT_TRUE(waitUntil([&] { return world.server->connectionCount() == 1; }));
    auto two = silent();
    bool twoClosed = false;
    QObject::connect(two.get(), &QWebSocket::disconnected, [&] { twoClosed = true; });
    EXPECT_TRUE(waitUntil([&] { return twoClosed; })) << "over the total";
}

TEST(ServerLimits, AHelloVersionMustBeAnInteger) {
    ServerWorld world(Backend::Sqlite);
    // None of these is a CBOR integer. 1.0 is the close case: it equals 1 in value but is encoded
    // as a floating-point number, and must be refused all the same.
    for (const QCborValue &version : {QCborValue(1.0), QCborValue(1.5), QCborValue("1"), QCborValue(true)}) {
        RawLink link(world.url());
        ASSERT_EQ(link.socket().state(), QAbstractSocket::ConnectedState);
        link.post({wire::kind::hello, 0, QCborMap{{QStringLiteral("version"), version}}});
        // Held by reference, so the wait below sees messages as they are added.
        const auto &received = link.received();
        ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
        EXPECT_EQ(received[0].kind, wire::kind::refused) << version.toDiagnosticNotation().toStdString();
    }
    // The counterpart to the refusals: with a proper hello the same server says welcome, so it was
    // the version that was refused above.
    RawLink good(world.url(), world.tokens->issue("r1"));
    EXPECT_EQ(good.welcome().kind, wire::kind::welcome);
}

TEST(ServerLimits, ARestaurantWritingWithoutPauseIsHeldToItsBudgetWhileOthersGoOn) {
    // Budgets fill by this clock, so nothing is regained between commits until the test advances
    // it. It is declared before the world so that the server lives entirely under it.
    ScopedManualClock clock;
    ServerWorld world(Backend::Sqlite);
    RawLink attacker(world.url(), world.tokens->issue("ra"));
    // The restaurant comes from the restaurantUid claim and not from the caller's id. So w1 counts
    // towards r1 and w9 towards ra, while the caller ra, with no claims, counts as the restaurant
    // of that name.
    RawLink till(world.url(), world.tokens->issue("w1", {{"restaurantUid", "r1"}, {"role", "cashier"}}));
    RawLink attackersWaiter(world.url(), world.tokens->issue("w9", {{"restaurantUid", "ra"}, {"role", "waiter"}}));
    QVariantMap widest;
    for (int i = 0; i < 20'000; ++i) widest.insert(QStringLiteral("f%1").arg(i), i);
    const CommitRequest wide{{Write{Write::Kind::Set, "restaurants/ra/bills/wide", widest, false, {}}}, {}, 0};
    const CommitRequest small{{Write{Write::Kind::Set, "restaurants/r1/bills/b1", {{"total", 5}}, false, {}}}, {}, 0};
    // Half as many fields as the wide document. Its refusal shows that a different caller of the
    // same restaurant, writing a different and cheaper document, still draws on the spent budget.
    QVariantMap half;
    for (int i = 0; i < 10'000; ++i) half.insert(QStringLiteral("f%1").arg(i), i);
    const CommitRequest halfOfRa{{Write{Write::Kind::Set, "restaurants/ra/bills/half", half, false, {}}}, {}, 0};
    // Reduces an outcome to its error code, with nullopt for a commit that was taken.
    auto codeOf = [](const std::variant<CommitResult, Error> &o) -> std::optional<ErrorCode> {
        if (const auto *e = std::get_if<Error>(&o)) return e->code();
        return std::nullopt;
    };
    EXPECT_EQ(codeOf(attacker.commit(wide)), std::nullopt);
    EXPECT_EQ(codeOf(attacker.commit(wide)), ErrorCode::Unavailable) << "the budget is spent";
    EXPECT_EQ(codeOf(attackersWaiter.commit(halfOfRa)), ErrorCode::Unavailable) << "one budget per restaurant";
    // Runs while ra is still refused and the clock stands still, so r1 can only be living on a
    // budget of its own.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(codeOf(till.commit(small)), std::nullopt) << "another restaurant goes on";
    clock->advance(20'000);
    EXPECT_EQ(codeOf(attacker.commit(wide)), std::nullopt) << "filled again in time";
}

// A device that says hello, follows one document and then reads nothing more: its socket takes
// in at most a kilobyte, so what the server sends piles up on the server's side.
class StalledListener {
public:
    StalledListener(quint16 port, const QString &token, const QString &path) : link_(port) {
        // The hello has to go first, since the listen counts for nothing until the caller is
        // known. Both are sent without waiting for the welcome.
        link_.send(RawFrames::binary(wire::encode(
            {wire::kind::hello, 0,
             QCborMap{{QStringLiteral("version"), wire::kProtocolVersion}, {QStringLiteral("token"), token}}})));
        ListenTarget target{path, std::nullopt};
        link_.send(RawFrames::binary(wire::encode({wire::kind::listen, 1, wire::encodeTarget(target)})));
        // Once 1024 bytes are buffered, Qt stops taking data from the system. The system's own
        // buffers then fill up, and from there on everything further waits in the server.
        link_.socket().setReadBufferSize(1024);
    }
    bool closed() const { return !link_.connected(); }

private:
    RawFrames link_;
};

// Each listener is owed 30 changes of some 900 KiB, about 26 MiB, and three of them read nothing.
// Together they pass the shared 4 MiB early on, even after the system's socket buffers have taken
// their part.
TEST(ServerLimits, ChangesPilingUpForDevicesThatDoNotReadAreBoundedAcrossConnections) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.maxTotalPendingBytes = 4 * 1024 * 1024;  // each connection alone stays far below its own limit
    world.server = restart(world, options);
    // Commits made with this caller go straight to the engine, so no connection or message limit
    // of the server touches the writing side.
    const Caller server{QString(), {}, true};
    const QString path = "restaurants/r1/bills/big";
    world.engine->commit(server, {{Write{Write::Kind::Set, path, {{"n", 0}}, false, {}}}, {}, 0});
    std::vector<std::unique_ptr<StalledListener>> stalled;
    for (int i = 0; i < 3; ++i)
        stalled.push_back(std::make_unique<StalledListener>(world.server->port(), world.tokens->issue("r1"), path));
    NetDevice reader = world.device(world.tokens->issue("r1"));
    DocEvents seen;
    auto reg = reader.db.doc(path).listen(seen.onNext(), seen.onError());
    // Three stalled listeners and the reader. All four must be registered before the writing
    // starts, or a late one would miss changes and pile up less than expected.
    ASSERT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 4; }));

    const QString note(900 * 1024, QLatin1Char('n'));
    for (int n = 1; n <= 30; ++n) {
        world.engine->commit(server, {{Write{Write::Kind::Set, path, {{"n", n}, {"note", note}}, false, {}}}, {}, 0});
        // Paced by the device that reads: it has each change before the next is written.
        ASSERT_TRUE(waitUntil([&] { return !seen.snapshots.empty() && seen.snapshots.back().get("n").toInt() == n; }));
    }
    // The one connection left must be the reader's, which the next check confirms.
    EXPECT_TRUE(waitUntil([&] { return world.server->connectionCount() == 1; }))
        << "the stalled connections are cut off, " << world.server->connectionCount() << " left";
    EXPECT_TRUE(reader.link->isOnline()) << "the device that reads keeps its connection";
}

}  // namespace

namespace {

// An empty result means the commit was taken, so the tests compare with nullopt for success.
std::optional<ErrorCode> failureCode(const std::variant<CommitResult, Error> &o) {
    if (const auto *e = std::get_if<Error>(&o)) return e->code();
    return std::nullopt;
}

// Sends a bare get and looks only at the kind of the answer; any kind but ok is decoded as an
// error. The document itself is dropped, but the read is charged all the same, so calling this in
// a loop spends the budget.
std::optional<ErrorCode> readFailure(RawLink &link, const QString &path) {
    const wire::Message answer = link.request({wire::kind::get, 0, QCborValue(path)});
    if (answer.kind == wire::kind::ok) return std::nullopt;
    return wire::decodeError(answer.body).code();
}

// Small integers under short names keep the bytes low while the number of fields is high, which
// makes the cost per field stand out.
QVariantMap widestDocument() {
    QVariantMap widest;
    for (int i = 0; i < 20'000; ++i) widest.insert(QStringLiteral("f%1").arg(i), i);
    return widest;
}

}  // namespace

// The first commit leaves part of the burst, and the first one-field change is let through on
// that. If it were charged for one field, the second would pass as well; its refusal shows that
// the whole 20,000-field document was counted.
TEST(ServerLimits, AOneFieldChangeOfTheWidestDocumentIsChargedForTheWholeDocument) {
    ScopedManualClock clock;
    ServerWorld world(Backend::Sqlite);
    RawLink attacker(world.url(), world.tokens->issue("ra"));
    RawLink till(world.url(), world.tokens->issue("w1", {{"restaurantUid", "r1"}, {"role", "cashier"}}));
    const CommitRequest wide{
        {Write{Write::Kind::Set, "restaurants/ra/customers/wide", widestDocument(), false, {}}}, {}, 0};
    const CommitRequest oneField{
        {Write{Write::Kind::Update, "restaurants/ra/customers/wide", {{"f7", 8}}, false, {}}}, {}, 0};
    const CommitRequest small{{Write{Write::Kind::Set, "restaurants/r1/bills/b1", {{"total", 5}}, false, {}}}, {}, 0};
    ASSERT_EQ(failureCode(attacker.commit(wide)), std::nullopt);
    EXPECT_EQ(failureCode(attacker.commit(oneField)), std::nullopt) << "what was left of the burst";
    EXPECT_EQ(failureCode(attacker.commit(oneField)), ErrorCode::Unavailable)
        << "the change before cost the whole document, not its one field";
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(failureCode(till.commit(small)), std::nullopt) << "another restaurant goes on";
    clock->advance(40'000);
    EXPECT_EQ(failureCode(attacker.commit(oneField)), std::nullopt) << "filled again in time";
}

TEST(ServerLimits, ReadsAndListenerChangesAreChargedToTheReadersRestaurant) {
    ScopedManualClock clock;
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    // The burst of 1 MiB is spent within a few reads of the widest document, and the slow refill
    // matters only when the test advances the clock.
    options.readBytesPerSecond = 100 * 1024;
    options.readBytesBurst = 1024 * 1024;
    world.server = restart(world, options);
    // Written through the engine, not over a link, so that preparing the documents costs neither
    // restaurant any of its budget.
    world.engine->commit(Caller{QString(), {}, true},
                         {{Write{Write::Kind::Set, "restaurants/ra/customers/wide", widestDocument(), false, {}},
                           Write{Write::Kind::Set, "restaurants/r1/bills/b1", {{"total", 5}}, false, {}}},
                          {},
                          0});
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(world.server->port()));
    RawLink reader(url, world.tokens->issue("ra"));
    RawLink till(url, world.tokens->issue("w1", {{"restaurantUid", "r1"}, {"role", "cashier"}}));
    int reads = 0;
    while (reads < 100 && readFailure(reader, "restaurants/ra/customers/wide") == std::nullopt) ++reads;
    EXPECT_GT(reads, 0);
    // By bytes alone, 1 MiB at some 200 KB a read allows about five reads, so ten is a loose upper
    // bound that still fails if reads are not charged.
    EXPECT_LT(reads, 10) << "the widest document is some 200 KB a read";
    // The loop above ended on a refusal, and with the clock standing still the next read must be
    // refused as well.
    EXPECT_EQ(readFailure(reader, "restaurants/ra/customers/wide"), ErrorCode::Unavailable);
    EXPECT_EQ(failureCode(reader.commit(
                  {{Write{Write::Kind::Set, "restaurants/ra/bills/x", {{"total", 1}}, false, {}}}, {}, 0})),
              ErrorCode::Unavailable)
        << "a restaurant over its read budget waits to write too";
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(readFailure(till, "restaurants/r1/bills/b1"), std::nullopt) << "another restaurant reads on";
    clock->advance(20'000);
    EXPECT_EQ(readFailure(reader, "restaurants/ra/customers/wide"), std::nullopt) << "filled again in time";

    // Changes sent to its listeners are charged the same way.
    clock->advance(20'000);
    const ListenTarget target{QStringLiteral("restaurants/ra/customers/wide"), std::nullopt};
    // All eight are posted without waiting for answers, and each first answer carries the whole
    // wide document. The budget therefore runs out partway, with some listens still to be served.
    for (int i = 0; i < 8; ++i) reader.post({wire::kind::listen, 0, wire::encodeTarget(target)});
    ASSERT_TRUE(waitUntil([&] { return world.engine->listenerCount() >= 1; }));
    EXPECT_EQ(readFailure(reader, "restaurants/ra/customers/wide"), ErrorCode::Unavailable)
        << "the first answers of the widest document spent the budget";
    EXPECT_LT(world.engine->listenerCount(), 8u) << "the later listens wait for the budget";
    // One refill does not pay for all the waiting listens, so the clock moves in steps until the
    // eighth is registered, twenty steps at most.
    for (int i = 0; i < 20 && world.engine->listenerCount() < 8; ++i) {
        clock->advance(10'000);
        // A condition that never holds makes this a plain pause of 50 ms that keeps the event loop
        // running, giving the server time to act on the new clock.
        waitUntil([] { return false; }, 50);
    }
    EXPECT_EQ(world.engine->listenerCount(), 8u) << "and are served once it has filled";
}

// Reading a document is work per field: one of many small fields costs more than one of the same
// size in a single text.
TEST(ServerLimits, AReadIsChargedForTheFieldsItCarriesAsWellAsItsBytes) {
    ScopedManualClock clock;
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.readBytesPerSecond = 100 * 1024;
    options.readBytesBurst = 1024 * 1024;
    world.server = restart(world, options);
    QVariantMap manyFields;
    for (int i = 0; i < 4'000; ++i) manyFields.insert(QStringLiteral("f%1").arg(i), i);
    // The text has as many characters as the other document has stored bytes. The two are nearly
    // the same size, and what differs is the number of fields: 4,000 against one.
    const QVariantMap oneText{{"notes", QString(qsizetype(limits::storedBytes(manyFields)), QLatin1Char('x'))}};
    world.engine->commit(Caller{QString(), {}, true},
                         {{Write{Write::Kind::Set, "restaurants/ra/customers/many", manyFields, false, {}},
                           Write{Write::Kind::Set, "restaurants/rb/customers/one", oneText, false, {}}},
                          {},
                          0});
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(world.server->port()));
    // Two restaurants, so each document is read against a full budget of its own and the counts
    // can be compared.
    RawLink a(url, world.tokens->issue("ra")), b(url, world.tokens->issue("rb"));
    const auto readsUntilRefused = [](RawLink &link, const QString &path) {
        // The cap of 100 ends the loop even if no read is ever refused.
        int reads = 0;
        while (reads < 100 && readFailure(link, path) == std::nullopt) ++reads;
        return reads;
    };
    const int fieldReads = readsUntilRefused(a, "restaurants/ra/customers/many");
    const int textReads = readsUntilRefused(b, "restaurants/rb/customers/one");
    // With a burst of 1 MiB, 256 KB a read for the fields alone leaves room for about four reads,
    // hence a limit of five.
    EXPECT_LE(fieldReads, 5) << "4,000 fields cost some 256 KB of work on top of their bytes";
    EXPECT_GE(textReads, 4 * fieldReads) << "the same bytes in one field";
}

TEST(ServerLimits, ARestaurantOverItsBudgetsCostsACountAndItsListenersWait) {
    ScopedManualClock clock;
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.readBytesPerSecond = 10 * 1024;
    // Smaller than one read of the widest document, so a single such read is enough to overdraw
    // it.
    options.readBytesBurst = 100 * 1024;
    options.messageItemsPerSecond = 1000;
    options.messageItemsBurst = 200'000;
    world.server = restart(world, options);
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(world.server->port()));
    RawLink writer(url, world.tokens->issue("ra"));
    // A second connection of the same restaurant: what the writer spends also holds back what this
    // one is sent.
    RawLink follower(url, world.tokens->issue("ra"));
    std::vector<TargetChange> heard;
    // Connected before the listen is posted so that the first answer is not missed. Messages of
    // other kinds, such as the welcome, are decoded and passed over.
    QObject::connect(&follower.socket(), &QWebSocket::binaryMessageReceived, [&](const QByteArray &b) {
        const wire::Message m = wire::decode(b);
        if (m.kind == wire::kind::change) heard.push_back(wire::decodeChange(m.body));
    });
    follower.post({wire::kind::listen, 0,
                   wire::encodeTarget(ListenTarget{QStringLiteral("restaurants/ra/customers/c1"), std::nullopt})});
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; })) << "the first answer";

    // The widest document spends the write budget; the next one is refused from its count alone.
    const CommitRequest wide{
        {Write{Write::Kind::Set, "restaurants/ra/customers/wide", widestDocument(), false, {}}}, {}, 0};
    ASSERT_EQ(failureCode(writer.commit(wide)), std::nullopt);
    // Sent as a raw request to see the kind of the answer: the refusal is an ordinary fail on a
    // connection that stays open, unlike the flood further down.
    const wire::Message refused = writer.request({wire::kind::commit, 0, wire::encodeCommitRequest(wide)});
    EXPECT_EQ(refused.kind, wire::kind::fail);
    EXPECT_EQ(wire::decodeError(refused.body).code(), ErrorCode::Unavailable);

    // Over the read budget (the widest document read once), changes wait, gathered, for it to fill.
    EXPECT_EQ(readFailure(writer, "restaurants/ra/customers/wide"), std::nullopt);
    // Committed through the engine because the restaurant's own write budget is already spent;
    // over the writer's link these would be refused.
    for (int total : {1, 2, 3})
        world.engine->commit(
            Caller{QString(), {}, true},
            {{Write{Write::Kind::Set, "restaurants/ra/customers/c1", {{"total", total}}, false, {}}}, {}, 0});
    // That nothing arrives cannot be waited for, so the test allows a fixed time in which a change
    // sent too early would show up.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(heard.size(), 1u) << "nothing goes out while the restaurant is over its budget";
    clock->advance(60'000);
    ASSERT_TRUE(waitUntil([&] { return heard.size() >= 2; }));
    // Leaves time for a further change to arrive, so that the count of two means one gathered
    // change and not merely the first of several.
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(heard.size(), 2u) << "the three changes went out as one";
    ASSERT_EQ(heard[1].members.size(), 1u);
    // Totals 1, 2 and 3 were written in turn; the gathered change carries only the last state.
    EXPECT_EQ(heard[1].members[0].data.value("total").toLongLong(), 3);

    // A restaurant whose devices send more items than it may is cut off before they are counted.
    QByteArray flood;
    {
        // Written by hand as a get message with the keys t, id and b, whose body is an array of
        // 300,000 integers. That is over the burst of 200,000 items, yet only about 1.4 MB.
        QCborStreamWriter w(&flood);
        w.startMap(3);
        w.append(QLatin1String("t"));
        w.append(QLatin1String("get"));
        w.append(QLatin1String("id"));
        w.append(qint64(99));
        w.append(QLatin1String("b"));
        w.startArray();
        for (int i = 0; i < 300'000; ++i) w.append(i);
        w.endArray();
        w.endMap();
    }
    bool closed = false;
    QObject::connect(&writer.socket(), &QWebSocket::disconnected, [&] { closed = true; });
    // Each flood is followed by an ordinary get, which gives the server something to answer while
    // it deals with the flood. The loop stops as soon as the connection is seen to end.
    for (int i = 0; i < 3 && !closed; ++i) {
        writer.socket().sendBinaryMessage(flood);
        writer.request({wire::kind::get, 0, QCborValue("restaurants/ra/customers/c1")});
    }
    // The refusal comes first; the connection ends right behind it.
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    // Opened after the flood on the same server, by a restaurant that has spent nothing, so a
    // welcome shows that the cut-off stayed with ra.
    RawLink other(url, world.tokens->issue("w1", {{"restaurantUid", "r1"}, {"role", "cashier"}}));
    EXPECT_EQ(other.welcome().kind, wire::kind::welcome) << "another restaurant is served on";
}

// The server reads a device's WebSocket frames itself: the upgrade is answered or refused, frames
// that break the protocol close the connection, and a message that declares more than may come is
// refused at its header, before its payload is sent at all.
#include "cloud/server/websocket_handshake.h"
#include "cloud/wire/message_scan.h"
#include "raw_frames.h"

#include <QCborArray>
#include <QCborMap>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

QByteArray hello(const QString &token) {
    return wire::encode(
        {wire::kind::hello, 0,
         QCborMap{{QStringLiteral("version"), wire::kProtocolVersion}, {QStringLiteral("token"), token}}});
}

// A raw connection that said hello with `token` and was welcomed.
std::unique_ptr<RawFrames> welcomed(ServerWorld &world, const QString &token) {
    auto link = std::make_unique<RawFrames>(world.server->port());
    EXPECT_TRUE(link->upgraded()) << link->answer().toStdString();
    link->send(RawFrames::binary(hello(token)));
    const auto welcome = link->next();
    EXPECT_TRUE(welcome && wire::decode(welcome->payload).kind == wire::kind::welcome);
    return link;
}

// The close frame the server ended with (its code; 0 without one), answered as a device does,
// once the connection is gone.
quint16 closedWith(RawFrames &link) {
    quint16 code = 0;
    while (const auto f = link.next()) {
        if (f->opcode == 0x8) {
            code = f->closeCode();
            link.send(RawFrames::frame(0x88, f->payload.left(2)));
            break;
        }
    }
    EXPECT_TRUE(link.waitClosed()) << "the server ends the connection";
    return code;
}

// The world's server replaced by one with `options`.
void serveWith(ServerWorld &world, const cloud::server::ServerOptions &options) {
    world.server.reset();
    world.server = std::make_unique<cloud::server::CloudServer>(world.engine, world.tokens, options);
    world.server->start();
}

// `link` listens to `path` and reads no more; half-MiB changes of it follow until the server has
// cut every connection off (at most 20 MiB of them).
void writeUntilCutOff(ServerWorld &world, RawFrames &link, const QString &path) {
    const Caller server{QString(), {}, true};
    link.send(RawFrames::binary(wire::encode({wire::kind::listen, 1, wire::encodeTarget({path, std::nullopt})})));
    ASSERT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 1; }));
    link.socket().setReadBufferSize(1024);
    const QString note(500 * 1024, QLatin1Char('n'));
    for (int n = 1; n <= 40 && world.server->connectionCount() > 0; ++n) {
        world.engine->commit(server, {{Write{Write::Kind::Set, path, {{"n", n}, {"note", note}}, false, {}}}, {}, 0});
        waitUntil([] { return false; }, 20);
    }
}

TEST(WebSocketFrames, TheUpgradeIsAnsweredWithItsKeyOrRefused) {
    EXPECT_EQ(server::WebSocketHandshake::acceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    ServerWorld world(Backend::Sqlite);
    struct Case {
        const char *name;
        QByteArray request;
        QByteArray status;
    };
    const std::vector<Case> cases = {
        {"a good upgrade", RawFrames::handshake(), "HTTP/1.1 101 Switching Protocols"},
        {"no key", RawFrames::handshake("Sec-WebSocket-Version: 13\r\n"), "HTTP/1.1 400 Bad Request"},
        {"a key of the wrong size",
         RawFrames::handshake("Sec-WebSocket-Key: c2hvcnQ=\r\nSec-WebSocket-Version: 13\r\n"),
         "HTTP/1.1 400 Bad Request"},
        {"another protocol version",
         RawFrames::handshake("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n"),
         "HTTP/1.1 426 Upgrade Required"},
        {"no Connection: Upgrade",
         "GET / HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Sec-WebSocket-Version: 13\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
    };
    for (const auto &c : cases) {
        RawFrames link(world.server->port(), c.request);
        EXPECT_EQ(link.answer().left(link.answer().indexOf("\r\n")), c.status) << c.name;
        if (!link.upgraded()) EXPECT_TRUE(link.waitClosed()) << c.name << ": closed after the refusal";
    }
    EXPECT_TRUE(
        RawFrames(world.server->port()).answer().contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
}

TEST(WebSocketFrames, OnlyAConnectionsFirstHeadMayAskForAWebSocket) {
    ServerWorld world(Backend::Sqlite);
    world.server->addHttpRoute(QHttpServerRequest::Method::Post, "/fn/",
                               [](cloud::web::Request) -> QCoro::Task<cloud::web::Response> {
                                   co_return cloud::web::Response{200, "text/plain", "ok"};
                               });
    RawFrames link(world.server->port(), "POST /fn/a HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nhi");
    EXPECT_TRUE(link.answer().startsWith("HTTP/1.1 200")) << link.answer().toStdString();
    link.send(RawFrames::handshake());
    EXPECT_TRUE(link.waitClosed()) << "an upgrade on a kept-alive HTTP connection ends it";
    EXPECT_FALSE(link.received().contains("101 Switching Protocols"));
    EXPECT_EQ(world.server->connectionCount(), 0u);
}

TEST(WebSocketFrames, AFragmentedHelloWithAPingBetweenItsPiecesIsWelcomed) {
    ServerWorld world(Backend::Sqlite);
    RawFrames link(world.server->port());
    ASSERT_TRUE(link.upgraded());
    const QByteArray bytes = hello(world.tokens->issue("r1"));
    const qsizetype third = bytes.size() / 3;
    link.send(RawFrames::frame(0x02, bytes.left(third)));
    link.send(RawFrames::frame(0x89, "between"));
    link.send(RawFrames::frame(0x00, bytes.mid(third, third)));
    // Sent a byte at a time: the frame is read as its bytes come.
    for (char b : RawFrames::frame(0x80, bytes.mid(2 * third))) {
        link.send(QByteArray(1, b));
        link.socket().flush();
    }
    const auto pong = link.next();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->opcode, 0xA);
    EXPECT_EQ(pong->payload, "between");
    const auto welcome = link.next();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->opcode, 0x2);
    EXPECT_TRUE(welcome->fin);
    EXPECT_EQ(wire::decode(welcome->payload).kind, wire::kind::welcome);
}

TEST(WebSocketFrames, AMessageOfManyMebibytesInSmallFramesArrivesWhole) {
    ServerWorld world(Backend::Sqlite);
    auto link = welcomed(world, world.tokens->issue("r1"));
    // Six bills of half a mebibyte each, in one commit.
    CommitRequest request;
    for (int i = 0; i < 6; ++i)
        request.writes.push_back({Write::Kind::Set,
                                  QStringLiteral("restaurants/r1/bills/B-%1").arg(i),
                                  {{"note", QString(500 * 1024, QLatin1Char('a' + i))}},
                                  false,
                                  {}});
    const QByteArray bytes = wire::encode({wire::kind::commit, 7, wire::encodeCommitRequest(request)});
    // Past the size where the buffer stops doubling, and a last frame smaller than the others.
    constexpr qsizetype kFrame = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kFrame) {
        const bool last = at + kFrame >= bytes.size();
        link->send(RawFrames::frame(quint8((at == 0 ? 0x02 : 0x00) | (last ? 0x80 : 0x00)), bytes.mid(at, kFrame)));
    }
    const auto answer = link->next();
    ASSERT_TRUE(answer);
    const wire::Message m = wire::decode(answer->payload);
    EXPECT_EQ(m.kind, wire::kind::ok) << wire::decodeError(m.body).message().toStdString();
    EXPECT_EQ(m.id, 7);
    for (const Write &w : request.writes) EXPECT_EQ(world.stored(w.path), std::optional<QVariantMap>(w.data));
}

TEST(WebSocketFrames, FramesThatBreakTheProtocolCloseTheConnection) {
    ServerWorld world(Backend::Sqlite);
    const QByteArray ping = RawFrames::frame(0x89, "p");
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"an unmasked frame", RawFrames::frame(0x82, "abc", false)},
        {"a reserved bit", RawFrames::frame(0xC2, "abc")},
        {"an unknown opcode", RawFrames::frame(0x83, "abc")},
        {"a fragmented ping", RawFrames::frame(0x09, "p")},
        {"a ping of 126 bytes", RawFrames::frame(0x89, QByteArray(126, 'p'))},
        {"a continuation with no message", RawFrames::frame(0x80, "abc")},
        {"a message inside another", RawFrames::frame(0x02, "ab") + RawFrames::frame(0x82, "cd")},
        {"a close of one byte", RawFrames::frame(0x88, "x")},
    };
    for (const auto &c : cases) {
        auto link = welcomed(world, world.tokens->issue("r1"));
        link->send(c.bytes);
        EXPECT_EQ(closedWith(*link), 1002) << c.name;
    }
    ASSERT_TRUE(waitUntil([&] { return world.server->connectionCount() == 0; }));
}

TEST(WebSocketFrames, AMessageDeclaringMoreThanMayComeIsRefusedAtItsHeader) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.maxMessageBytes = 512 * 1024;
    world.server.reset();
    world.server = std::make_unique<cloud::server::CloudServer>(world.engine, world.tokens, options);
    world.server->start();
    // Only the headers are sent: the refusal comes without the payload.
    {
        RawFrames link(world.server->port());
        link.send(RawFrames::frame(0x82, {}, true, wire::kMaxHelloBytes * 2 + 1));
        EXPECT_EQ(closedWith(link), 1009) << "before the hello, past a hello's worth";
    }
    {
        auto link = welcomed(world, world.tokens->issue("r1"));
        link->send(RawFrames::frame(0x82, {}, true, 1024 * 1024 + 1));
        EXPECT_EQ(closedWith(*link), 1009) << "past twice the message limit";
    }
    {
        // Counted with what its earlier pieces hold.
        auto link = welcomed(world, world.tokens->issue("r1"));
        link->send(RawFrames::frame(0x02, QByteArray(700 * 1024, 'x')));
        link->send(RawFrames::frame(0x80, {}, true, 400 * 1024));
        EXPECT_EQ(closedWith(*link), 1009) << "a continuation past the limit";
    }
}

TEST(WebSocketFrames, PingCloseAndTextAreAnswered) {
    ServerWorld world(Backend::Sqlite);
    {
        auto link = welcomed(world, world.tokens->issue("r1"));
        link->send(RawFrames::frame(0x89, "are you there"));
        const auto pong = link->next();
        ASSERT_TRUE(pong);
        EXPECT_EQ(pong->opcode, 0xA);
        EXPECT_EQ(pong->payload, "are you there");
        link->send(RawFrames::frame(0x88, QByteArray("\x03\xe8", 2)));
        EXPECT_EQ(closedWith(*link), 1000) << "a close is answered with its code, then the connection ends";
    }
    {
        auto link = welcomed(world, world.tokens->issue("r1"));
        link->send(RawFrames::frame(0x81, "hello?"));
        const auto refused = link->next();
        ASSERT_TRUE(refused);
        EXPECT_EQ(wire::decode(refused->payload).kind, wire::kind::refused);
        EXPECT_EQ(closedWith(*link), 1008);
    }
    ASSERT_TRUE(waitUntil([&] { return world.server->connectionCount() == 0; }));
}

TEST(WebSocketFrames, ARestaurantOverItsMessageBudgetIsRefusedBeforeTheNextPayload) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.messageItemsPerSecond = 1;
    options.messageItemsBurst = 1000;
    serveWith(world, options);
    auto link = welcomed(world, world.tokens->issue("r1"));
    // A get of many items spends the budget once the worker has counted it.
    QCborArray many;
    for (int i = 0; i < 5000; ++i) many.append(i);
    link->send(RawFrames::binary(wire::encode({wire::kind::get, 1, many})));
    const auto answer = link->next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(wire::decode(answer->payload).kind, wire::kind::fail);
    link->send(RawFrames::frame(0x82, {}, true, 100 * 1024));
    const auto refused = link->next();
    ASSERT_TRUE(refused);
    EXPECT_EQ(wire::decode(refused->payload).kind, wire::kind::refused) << "refused before its payload came";
    link->send(QByteArray(100 * 1024, '\0'));  // then dropped unread
    EXPECT_EQ(closedWith(*link), 1008);
}

TEST(WebSocketFrames, ChangesWrittenInPiecesToADeviceThatReadsSlowlyArriveWholeAndInOrder) {
    // A frame goes straight to the socket while nothing waits there; once the device stops taking
    // bytes, the rest of that frame and the frames after it wait in the socket's own queue.
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.maxPendingBytes = 64 * 1024 * 1024;
    options.maxTotalPendingBytes = 256 * 1024 * 1024;
    serveWith(world, options);
    const Caller server{QString(), {}, true};
    const QString path = "restaurants/r1/bills/big";
    world.engine->commit(server, {{Write{Write::Kind::Set, path, {{"n", 0}}, false, {}}}, {}, 0});
    auto link = welcomed(world, world.tokens->issue("r1"));
    link->send(RawFrames::binary(wire::encode({wire::kind::listen, 1, wire::encodeTarget({path, std::nullopt})})));
    const auto first = link->next();
    ASSERT_TRUE(first);
    ASSERT_EQ(wire::decode(first->payload).kind, wire::kind::change);
    link->socket().setReadBufferSize(1024);
    constexpr int kChanges = 24;  // 12 MiB: far past what the sockets in between hold
    for (int n = 1; n <= kChanges; ++n) {
        const QString note(500 * 1024, QLatin1Char('a' + n % 26));
        world.engine->commit(server, {{Write{Write::Kind::Set, path, {{"n", n}, {"note", note}}, false, {}}}, {}, 0});
        waitUntil([] { return false; }, 10);
    }
    link->socket().setReadBufferSize(0);
    for (int n = 1; n <= kChanges; ++n) {
        const auto f = link->next();
        ASSERT_TRUE(f) << "change " << n;
        const wire::Message m = wire::decode(f->payload);
        ASSERT_EQ(m.kind, wire::kind::change) << "change " << n;
        const TargetChange c = wire::decodeChange(m.body);
        ASSERT_EQ(c.members.size(), 1u);
        EXPECT_EQ(c.members[0].data.value("n").toInt(), n);
        EXPECT_EQ(c.members[0].data.value("note").toString(), QString(500 * 1024, QLatin1Char('a' + n % 26)));
    }
    EXPECT_TRUE(link->connected());
}

TEST(WebSocketFrames, WhatWaitsInTheSendQueueCountsTowardsASlowDevicesCutOff) {
    EXPECT_EQ(cloud::server::ServerOptions{}.maxPendingBytes, 8 * 1024 * 1024);
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.maxPendingBytes = 2 * 1024 * 1024;
    serveWith(world, options);
    const QString path = "restaurants/r1/bills/big";
    world.engine->commit({QString(), {}, true}, {{Write{Write::Kind::Set, path, {{"n", 0}}, false, {}}}, {}, 0});
    auto link = welcomed(world, world.tokens->issue("r1"));
    writeUntilCutOff(world, *link, path);
    // It reads again: what was on its way, then why it is cut off and the close; the changes it
    // did not read were dropped, never sent.
    link->socket().setReadBufferSize(0);
    int changes = 0;
    std::optional<wire::Message> refusal;
    quint16 closeCode = 0;
    while (const auto f = link->next()) {
        if (f->opcode == 0x8) {
            closeCode = f->closeCode();
            break;
        }
        const wire::Message m = wire::decode(f->payload);
        if (m.kind == wire::kind::change) ++changes;
        if (m.kind == wire::kind::refused) refusal = m;
    }
    ASSERT_TRUE(refusal) << "after " << changes << " changes";
    EXPECT_EQ(wire::decodeError(refusal->body).code(), ErrorCode::Unavailable);
    EXPECT_EQ(closeCode, 1008);
    EXPECT_LT(changes, 20);
    EXPECT_TRUE(waitUntil([&] { return world.server->connectionCount() == 0; }))
        << "the device that does not read is cut off";
}

TEST(WebSocketFrames, ADeviceCutOffWithAFullSendQueueGivesItsUnsentBytesBack) {
    // All connections together may hold 2 MiB unread; past it one holding more than its share is cut.
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    options.maxPendingBytes = 2 * 1024 * 1024;
    options.maxTotalPendingBytes = 2 * 1024 * 1024;
    serveWith(world, options);
    const QString path = "restaurants/r1/bills/big";
    const QString note(500 * 1024, QLatin1Char('n'));
    world.engine->commit({QString(), {}, true},
                         {{Write{Write::Kind::Set, path, {{"n", 0}, {"note", note}}, false, {}}}, {}, 0});
    const QString token = world.tokens->issue("r1");
    {
        // A device that stops reading is cut off with more than 2 MiB still queued for it.
        auto slow = welcomed(world, token);
        writeUntilCutOff(world, *slow, path);
        ASSERT_TRUE(waitUntil([&] { return world.server->connectionCount() == 0; }));
    }
    // Five devices: a share is 2 MiB / 5, less than the half-MiB answer. Had the cut-off device's
    // bytes stayed counted, the server would be over its limit and cut the reader off too.
    std::vector<std::unique_ptr<RawFrames>> idle;
    for (int i = 0; i < 4; ++i) idle.push_back(welcomed(world, token));
    auto reader = welcomed(world, token);
    ASSERT_EQ(world.server->connectionCount(), 5u);
    reader->send(RawFrames::binary(wire::encode({wire::kind::get, 7, QCborValue(path)})));
    const auto answer = reader->next();
    ASSERT_TRUE(answer) << "the reader was cut off";
    EXPECT_GT(answer->payload.size(), 500 * 1024);
    EXPECT_EQ(wire::decode(answer->payload).kind, wire::kind::ok);
    EXPECT_TRUE(reader->connected());
}

}  // namespace

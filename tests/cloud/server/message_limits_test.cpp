// A message is counted before it is decoded: a hostile one is refused at the first item past
// a limit, with no value built, and before its hello a connection may send only a hello.
#include "raw_link.h"

#include "cloud/wire/message_scan.h"

#include <QCborArray>
#include <QCborStreamWriter>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// Offset named by a refusal ("message refused at byte N: ...").
qint64 refusedAt(const Error &e) {
    const QString m = e.message();
    const QString marker = QStringLiteral("at byte ");
    const qsizetype at = m.indexOf(marker);
    if (at < 0) return -1;
    return m.mid(at + marker.size()).section(QLatin1Char(':'), 0, 0).toLongLong();
}

// A commit message whose body is `body`, written straight to bytes.
QByteArray messageWithBody(qint64 id, const std::function<void(QCborStreamWriter &)> &body) {
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(3);
    w.append(QLatin1String("t"));
    w.append(QLatin1String("commit"));
    w.append(QLatin1String("id"));
    w.append(id);
    w.append(QLatin1String("b"));
    body(w);
    w.endMap();
    return out;
}

QByteArray eightMebibyteArray(bool announced) {
    return messageWithBody(7, [&](QCborStreamWriter &w) {
        const qint64 n = 8 * 1024 * 1024 - 64;
        if (announced)
            w.startArray(quint64(n));
        else
            w.startArray();
        for (qint64 i = 0; i < n; ++i) w.append(false);
        w.endArray();
    });
}

const wire::MessageLimits kLimits{wire::kMaxMessageBytes, wire::kMaxMessageItems, wire::kMaxMessageDepth};

TEST(MessageScan, StopsAtTheFirstItemPastALimit) {
    // Announced: refused at the array's head. Not announced: at the first item past the count.
    const auto announced = wire::scanMessage(eightMebibyteArray(true), kLimits);
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->code(), ErrorCode::InvalidArgument);
    EXPECT_LT(refusedAt(*announced), 64);
    const auto streamed = wire::scanMessage(eightMebibyteArray(false), kLimits);
    ASSERT_TRUE(streamed);
    EXPECT_GT(refusedAt(*streamed), wire::kMaxMessageItems - 64);
    EXPECT_LT(refusedAt(*streamed), wire::kMaxMessageItems + 64);

    struct Case {
        const char *name;
        QByteArray bytes;
        bool refused;
    };
    auto nested = [](int depth) {
        return messageWithBody(1, [&](QCborStreamWriter &w) {
            for (int i = 0; i < depth; ++i) w.startArray(1);
            w.append(1);
            for (int i = 0; i < depth; ++i) w.endArray();
        });
    };
    QByteArray tags = messageWithBody(1, [](QCborStreamWriter &w) {
        for (int i = 0; i < 2'000'000; ++i) w.append(QCborTag(6));
        w.append(1);
    });
    const std::vector<Case> cases = {
        {"a commit", wire::encode({wire::kind::commit, 3, wire::encodeCommitRequest(CommitRequest{
                                                              {Write{Write::Kind::Set, "restaurants/r1/bills/b", {{"n", 1}}, false, {}}},
                                                              {},
                                                              0})}),
         false},
        {"nesting within the depth", nested(wire::kMaxMessageDepth - 1), false},
        {"nesting past the depth", nested(wire::kMaxMessageDepth + 1), true},
        {"a chain of two million tags", tags, true},
        {"a map announcing more pairs than may come", messageWithBody(1, [](QCborStreamWriter &w) {
             w.startMap(quint64(wire::kMaxMessageItems / 2 + 1));
             w.endMap();
         }),
         true},
        {"one byte past the size", QByteArray(int(wire::kMaxMessageBytes) + 1, '\xf4'), true},
    };
    for (const auto &c : cases) {
        std::optional<Error> outcome;
        ASSERT_NO_THROW(outcome = wire::scanMessage(c.bytes, kLimits)) << c.name;
        EXPECT_EQ(outcome.has_value(), c.refused) << c.name;
    }
    EXPECT_THROW(wire::scanMessage(QByteArray("\xff\x00\x13", 3), kLimits), Error) << "no CBOR";
    EXPECT_EQ(wire::peekId(eightMebibyteArray(true)), 7);
}

TEST(MessageScan, TheServerRefusesAHostileMessageAndGoesOn) {
    ServerWorld world(Backend::Sqlite);
    RawLink device(world.url(), world.tokens->issue("r1"));
    ASSERT_EQ(device.welcome().kind, wire::kind::welcome);
    std::vector<wire::Message> seen;
    QObject::connect(&device.socket(), &QWebSocket::binaryMessageReceived,
                     [&](const QByteArray &b) { seen.push_back(wire::decode(b)); });
    device.socket().sendBinaryMessage(eightMebibyteArray(false));
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }, 30000));
    EXPECT_EQ(seen[0].kind, wire::kind::fail);
    EXPECT_EQ(seen[0].id, 7) << "answered by its id, read from the head";
    EXPECT_EQ(wire::decodeError(seen[0].body).code(), ErrorCode::InvalidArgument);
    const auto after = device.commit(
        CommitRequest{{Write{Write::Kind::Set, "restaurants/r1/bills/b1", {{"total", 5}}, false, {}}}, {}, 0});
    EXPECT_TRUE(std::holds_alternative<CommitResult>(after)) << "the connection goes on";
}

TEST(MessageScan, BeforeItsHelloAConnectionMaySendOnlyAHello) {
    ServerWorld world(Backend::Sqlite);
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray manyItems = messageWithBody(0, [](QCborStreamWriter &w) {
        w.startArray();
        for (int i = 0; i < 1000; ++i) w.append(i);
        w.endArray();
    });
    const std::vector<Case> cases = {
        {"an 8 MiB message", eightMebibyteArray(false)},
        {"a short message of many items", manyItems},
    };
    for (const auto &c : cases) {
        QWebSocket socket;
        bool closed = false;
        QObject::connect(&socket, &QWebSocket::disconnected, [&] { closed = true; });
        socket.open(world.url());
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.sendBinaryMessage(c.bytes);
        EXPECT_TRUE(waitUntil([&] { return closed; }, 30000)) << c.name;
    }
    RawLink good(world.url(), world.tokens->issue("r1"));
    EXPECT_EQ(good.welcome().kind, wire::kind::welcome);
}

}  // namespace

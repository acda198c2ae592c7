// A change heard by many listeners is encoded once: its body is shared, and only the head
// with each listener's id is written per listener.
#include "raw_link.h"

#include <QCborStreamWriter>

#include <limits>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// The version is also stored as the field "total", so a test can tell from a document's data alone
// which version reached it: doc(path, 9) carries total 9. A document that doesn't exist carries no
// data at all.
RemoteDocument doc(const QString &path, qint64 version, bool exists = true) {
    return RemoteDocument{path, exists, exists ? QVariantMap{{"total", version}} : QVariantMap{}, version, {}, {}};
}

// The body is encoded first and then wrapped under id 41, and the ordinary decoders must read the
// result as one whole message.
TEST(FanOut, AChangeMessageAroundASharedBodyReadsAsTheWholeMessage) {
    TargetChange c;
    c.version = 9;
    c.members = {doc("restaurants/r1/bills/b1", 9)};
    c.departed = {doc("restaurants/r1/bills/b2", 9, false)};
    const wire::Message m = wire::decode(wire::encodeChangeMessage(41, wire::encodeChange(c).toCbor()));
    EXPECT_EQ(m.kind, wire::kind::change);
    EXPECT_EQ(m.id, 41);
    const TargetChange back = wire::decodeChange(m.body);
    // An ASSERT, since the next line indexes the first member and would read past the end of an
    // empty list.
    ASSERT_EQ(back.members.size(), 1u);
    EXPECT_EQ(back.members[0].data.value("total").toLongLong(), 9);
    ASSERT_EQ(back.departed.size(), 1u);
    EXPECT_FALSE(back.departed[0].exists);
    EXPECT_EQ(back.version, 9);
}

TEST(FanOut, ChangesShareABodyOnlyWhenTheyTellTheSame) {
    TargetChange base;
    base.version = 5;
    base.members = {doc("restaurants/r1/bills/b1", 5), doc("restaurants/r1/bills/b2", 3)};
    // Each variant starts from its own copy of `base`, so edits don't add up and `base` stays as
    // it is for the comparisons.
    auto variant = [&](const std::function<void(TargetChange &)> &edit) {
        TargetChange c = base;
        edit(c);
        return c;
    };
    // Each entry should encode differently from `base`, and its name is printed if it doesn't. The
    // path b15 is there because it equals b1 with that member's version 5 written straight behind
    // it, so a mark that joined the two without a boundary could confuse them.
    const std::vector<std::pair<const char *, TargetChange>> others = {
        {"a reset", variant([](TargetChange &c) { c.reset = true; })},
        {"another version", variant([](TargetChange &c) { c.version = 6; })},
        {"a member at another version", variant([](TargetChange &c) { c.members[1].version = 4; })},
        {"a member gone instead", variant([](TargetChange &c) {
             // The emplace_back adds an empty document to `departed` and the swap puts b2 there.
             // The empty one left in `members` is then popped, so both documents are still told,
             // but b2 as departed.
             std::swap(c.members[1], c.departed.emplace_back());
             c.members.pop_back();
         })},
        {"a document that no longer exists", variant([](TargetChange &c) { c.members[0].exists = false; })},
        {"one member fewer", variant([](TargetChange &c) { c.members.pop_back(); })},
        {"paths that run together", variant([](TargetChange &c) { c.members = {doc("restaurants/r1/bills/b15", 5)}; })},
        {"another form of the documents", variant([](TargetChange &c) { c.view = QStringLiteral("floor"); })},
    };
    // An edit that changes nothing gives a separate but equal object, so the match has to come
    // from the content and not from the object's identity.
    const TargetChange same = variant([](TargetChange &) {});
    EXPECT_EQ(wire::changeMark(base), wire::changeMark(same));
    EXPECT_TRUE(wire::encodesAlike(base, same));
    for (const auto &[name, other] : others) {
        EXPECT_NE(wire::changeMark(base), wire::changeMark(other)) << name;
        EXPECT_FALSE(wire::encodesAlike(base, other)) << name;
    }
}

TEST(FanOut, AChangeMessageHeadIsWrittenAsACborWriterWritesIt) {
    const QByteArray body = wire::encodeChange(TargetChange{}).toCbor();
    // The ids sit on both sides of each point where a CBOR integer grows: up to 23 fits in the
    // first byte, 24 needs one byte more, 256 two, 65536 four and 4294967296 eight. A negative n
    // is stored as -1 - n, so -24 is written as 23 and still fits, while -25 is written as 24 and
    // doesn't.
    for (const qint64 id : {qint64(0), qint64(23), qint64(24), qint64(255), qint64(256), qint64(65535), qint64(65536),
                            qint64(4294967295), qint64(4294967296), qint64(-1), qint64(-24), qint64(-25),
                            std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        QByteArray expected;
        {
            QCborStreamWriter w(&expected);
            // A map of stated length needs no closing byte, so the writer can stop after the key
            // "b" and leave the third value to the body appended below.
            w.startMap(3);
            w.append(QLatin1String("t"));
            w.append(wire::kind::change);
            w.append(QLatin1String("id"));
            w.append(id);
            w.append(QLatin1String("b"));
        }
        // The body is already one complete CBOR item, which is why it can stand as the value of
        // "b" without being encoded again.
        expected.append(body);
        EXPECT_EQ(wire::encodeChangeMessage(id, body).toHex(), expected.toHex()) << id;
    }
}

// The same document is listened to many times over two connections, so one commit has to go out
// under many ids, and each id must hear it once.
TEST(FanOut, EveryListenerOfOneDocumentHearsTheChangeUnderItsOwnId) {
    ServerWorld world(Backend::Sqlite);
    RawLink a(world.url(), world.tokens->issue("r1"));
    RawLink b(world.url(), world.tokens->issue("r1"));
    std::map<qint64, int> heardA, heardB;
    auto follow = [](RawLink &link, std::map<qint64, int> &heard) {
        QObject::connect(&link.socket(), &QWebSocket::binaryMessageReceived, [&heard](const QByteArray &bytes) {
            const wire::Message m = wire::decode(bytes);
            if (m.kind != wire::kind::change) return;
            const TargetChange c = wire::decodeChange(m.body);
            // The reset that answers a listen is left out, as is anything without total 7, so the
            // count holds only changes that tell of the commit below.
            if (!c.reset && !c.members.empty() && c.members[0].data.value("total").toLongLong() == 7) ++heard[m.id];
        });
    };
    follow(a, heardA);
    follow(b, heardB);
    const ListenTarget target{QStringLiteral("restaurants/r1/bills/b1"), std::nullopt};
    // Link a uses the ids 100 to 149 and link b 1100 to 1149. The ranges don't overlap, so a
    // change sent to the wrong link or under the wrong id shows up in the counts.
    for (qint64 id = 100; id < 150; ++id) {
        a.socket().sendBinaryMessage(wire::encode({wire::kind::listen, id, wire::encodeTarget(target)}));
        b.socket().sendBinaryMessage(wire::encode({wire::kind::listen, id + 1000, wire::encodeTarget(target)}));
    }
    // All 100 listens must stand before the commit. One that came later would get total 7 in its
    // reset, which isn't counted, and the wait below would not be met.
    ASSERT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 100; }));
    ASSERT_TRUE(std::holds_alternative<CommitResult>(a.commit(
        CommitRequest{{Write{Write::Kind::Set, "restaurants/r1/bills/b1", {{"total", 7}}, false, {}}}, {}, 0})));
    ASSERT_TRUE(waitUntil([&] { return heardA.size() == 50 && heardB.size() == 50; }));
    // Looking up an id that was never heard yields 0, so a change under a wrong id fails here even
    // though the map has 50 entries.
    for (qint64 id = 100; id < 150; ++id) {
        EXPECT_EQ(heardA[id], 1) << id;
        EXPECT_EQ(heardB[id + 1000], 1) << id;
    }
}

TEST(FanOut, WideAndSmallChangesReachAListenerInTheOrderTheyWereMade) {
    // A small change is encoded where it is told, a wide one on the worker: the small ones
    // after a wide one still come after it, and the listen's first answer comes first.
    ServerWorld world(Backend::Sqlite);
    // Two writers, so a small change can be committed while a wide one before it is encoded.
    RawLink writer(world.url(), world.tokens->issue("r1"));
    RawLink smallWriter(world.url(), world.tokens->issue("r1"));
    RawLink listener(world.url(), world.tokens->issue("r1"));
    std::vector<TargetChange> heard;
    qint64 listenId = -1;
    // `listenId` is captured by reference and read when a message arrives, since the id is known
    // only once the listen has been posted further down.
    QObject::connect(&listener.socket(), &QWebSocket::binaryMessageReceived, [&](const QByteArray &bytes) {
        const wire::Message m = wire::decode(bytes);
        if (m.kind == wire::kind::change && m.id == listenId) heard.push_back(wire::decodeChange(m.body));
    });
    const QString path = QStringLiteral("restaurants/r1/bills/b1");
    ASSERT_TRUE(std::holds_alternative<CommitResult>(
        writer.commit(CommitRequest{{Write{Write::Kind::Set, path, {{"n", -1}}, false, {}}}, {}, 0})));
    listenId = listener.post({wire::kind::listen, 0, wire::encodeTarget(ListenTarget{path, std::nullopt})});
    constexpr int kWrites = 40;
    std::vector<std::pair<RawLink *, qint64>> sent;
    for (int n = 0; n < kWrites; ++n) {
        QVariantMap data{{"n", n}};
        // Even n are wide, with 1401 fields, and odd n are small, with just "n", so each wide
        // change is followed by a small one from the other connection.
        const bool wide = n % 2 == 0;
        if (wide)
            for (int f = 0; f < 1400; ++f) data.insert(QStringLiteral("f%1").arg(f), f);
        RawLink &by = wide ? writer : smallWriter;
        // The commits are posted without waiting for answers. Waiting after each would let a wide
        // change be finished before the next small one is made, and there would be no order left
        // to test.
        sent.emplace_back(&by, by.post({wire::kind::commit, 0,
                                        wire::encodeCommitRequest(
                                            CommitRequest{{Write{Write::Kind::Set, path, data, false, {}}}, {}, 0})}));
    }
    // The two connections race, so the commit posted last need not get the highest version; the
    // end to wait for is the largest one answered.
    qint64 last = 0;
    for (auto &[by, id] : sent) {
        const auto outcome = RawLink::outcomeOf(by->answerTo(id));
        ASSERT_TRUE(std::holds_alternative<CommitResult>(outcome)) << std::get<Error>(outcome).toString().toStdString();
        last = std::max(last, std::get<CommitResult>(outcome).version);
    }
    ASSERT_TRUE(waitUntil([&] { return !heard.empty() && heard.back().version == last; }));
    ASSERT_TRUE(heard.front().reset) << "the listen's answer comes before its changes";
    // Versions must grow strictly, so a change that overtakes another fails and so does one told
    // twice.
    for (size_t i = 1; i < heard.size(); ++i) {
        ASSERT_FALSE(heard[i].members.empty());
        EXPECT_GT(heard[i].version, heard[i - 1].version) << "change " << i;
    }
}

}  // namespace

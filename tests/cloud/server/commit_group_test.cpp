// Commits that arrive together are made durable in one step, each still succeeding or failing alone.
#include "raw_link.h"
#include "server_fixture.h"

#include "cloud/engine/memory_storage.h"
#include "cloud/wire/wire_protocol.h"

#include <QCborMap>
#include <QWebSocket>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// A Set may create the document, so the tests can use it for first writes; the Update of a missing
// document below fails with NotFound instead.
Write mergeDoc(const QString &path, const QVariantMap &data) {
    return Write{Write::Kind::Set, path, data, true, {}};
}

class CommitGroups : public ::testing::TestWithParam<Backend> {
protected:
    // The Postgres check comes first, so the world is built only after it.
    void SetUp() override {
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
        world = std::make_unique<ServerWorld>(GetParam());
    }
    std::unique_ptr<ServerWorld> world;
};

// Sends four commits as one group: a good one, one that must fail, one that builds on the first,
// and one already applied. The outcomes come back in the order sent, and neither the failure nor
// the repeat may use up a version or reach the listener.
TEST_P(CommitGroups, EachCommitStandsAloneAndListenersHearAfterTheGroup) {
    engine::Engine &engine = *world->engine;
    // Applied before the group under batch "till" number 1, this gives orders/o1 version 1, the
    // answer the repeat must get back.
    engine.commit(kServer, {{mergeDoc("orders/o1", {{"n", 1}})}, "till", 1});
    std::vector<TargetChange> heard;
    ListenTarget orders;
    orders.query = QuerySpec{};
    orders.query->collectionId = "orders";
    engine.listen(kServer, orders, [&](const TargetChange &c) { heard.push_back(c); });
    const qint64 before = engine.version("orders/o2");  // each order its own root document
    // Counted after listening has begun, so that whatever the listener was told at the start is
    // left out of the sum below.
    const size_t heardBefore = heard.size();

    const auto outcomes = engine.commitGroup({
        {kServer, {{mergeDoc("orders/o2", {{"n", 2}})}, {}, 0}},
        {kServer, {{Write{Write::Kind::Update, "orders/missing", {{"n", 1}}, false, {}}}, {}, 0}},
        {kServer, {{mergeDoc("orders/o2", {{"n", FieldValue::increment(10)}})}, {}, 0}},  // sees the first
        {kServer, {{mergeDoc("orders/o1", {{"n", 99}})}, "till", 1}},                     // sent again: not applied
    });
    ASSERT_EQ(outcomes.size(), 4u);
    ASSERT_TRUE(std::holds_alternative<CommitResult>(outcomes[0]));
    ASSERT_TRUE(std::holds_alternative<Error>(outcomes[1]));
    EXPECT_EQ(std::get<Error>(outcomes[1]).code(), ErrorCode::NotFound);
    ASSERT_TRUE(std::holds_alternative<CommitResult>(outcomes[2]));
    ASSERT_TRUE(std::holds_alternative<CommitResult>(outcomes[3]));
    EXPECT_EQ(std::get<CommitResult>(outcomes[0]).version, before + 1);
    // The failed commit between them took no number, so the versions follow on without a gap.
    EXPECT_EQ(std::get<CommitResult>(outcomes[2]).version, before + 2);
    EXPECT_EQ(std::get<CommitResult>(outcomes[3]).version, 1) << "the answer of the first time";
    EXPECT_EQ(engine.version("orders/o2"), before + 2);
    // 2 from the first commit plus the increment of 10 from the third; an increment that missed
    // the first would not give 12.
    EXPECT_EQ(world->stored("orders/o2")->value("n").toLongLong(), 12);
    EXPECT_EQ(world->stored("orders/o1")->value("n").toLongLong(), 1);
    EXPECT_EQ(heard.size(), heardBefore + 2) << "one change per stored commit";
}

INSTANTIATE_TEST_SUITE_P(Backends, CommitGroups, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

// A storage that keeps a group's commits until the group ends, and fails every commit
// naming `poisoned` (or, with `failEnd`, every group as a whole).
class FailingGroupStorage final : public engine::Storage {
public:
    // Looks through the held commits from the newest back before asking `inner`, so that a later
    // commit of the group reads what an earlier one wrote.
    std::optional<RemoteDocument> get(const QString &path) const override {
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            for (const auto &w : it->writes)
                if (w.path == path) return w.document;
        return inner.get(path);
    }
    void scan(const engine::ScanRequest &r, const engine::ScanVisitor &v) const override { inner.scan(r, v); }
    using engine::Storage::commit;
    void commit(const std::vector<engine::StorageWrite> &writes, const engine::RootVersions &versions, Timestamp time,
                const std::optional<engine::AppliedBatch> &batch) override {
        // The check runs before anything is held or stored, so a failing commit leaves neither
        // writes nor versions behind.
        for (const auto &w : writes)
            if (w.path == poisoned) throw Error(ErrorCode::Internal, "cannot store " + w.path);
        if (grouping)
            pending.push_back({writes, versions, time, batch});
        else
            inner.commit(writes, versions, time, batch);
    }
    // The newest held commit that touches the root wins: with r1 held at version 1 and then 2, the
    // answer is 2, whatever `inner` still says. Numbering a second commit to the same root relies
    // on this.
    qint64 lastVersion(const QString &root) const override {
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            if (it->versions.contains(root)) return it->versions.at(root);
        return inner.lastVersion(root);
    }
    qint64 lastVersion() const override {
        qint64 newest = inner.lastVersion();
        for (const auto &p : pending)
            for (const auto &[root, v] : p.versions) newest = std::max(newest, v);
        return newest;
    }
    Timestamp lastCommitTime() const override { return inner.lastCommitTime(); }
    std::optional<engine::AppliedBatch> lastBatch(const QString &id) const override { return inner.lastBatch(id); }
    void beginGroup() override { grouping = true; }
    // Plays the held commits into `inner` in the order they came. With `failEnd` it throws before
    // the first one, so nothing is stored and the group stays open until `abortGroup` clears it.
    void endGroup() override {
        if (failEnd) throw Error(ErrorCode::Internal, "disk full");
        for (const auto &p : pending) inner.commit(p.writes, p.versions, p.time, p.batch);
        pending.clear();
        grouping = false;
    }
    // Commits made during a group never reached `inner`, so forgetting them is the whole rollback.
    // The counter lets a test see how often that happened.
    void abortGroup() override {
        ++aborted;
        pending.clear();
        grouping = false;
    }

    // Holds copies, because the references passed to `commit` need not outlive the call.
    struct Pending {
        std::vector<engine::StorageWrite> writes;
        engine::RootVersions versions;
        Timestamp time;
        std::optional<engine::AppliedBatch> batch;
    };
    engine::MemoryStorage inner;
    std::vector<Pending> pending;
    bool grouping = false;
    bool failEnd = false;
    QString poisoned;
    int aborted = 0;
};

// One poisoned commit sits between two good ones. The group is dropped as a whole, yet the good
// commits must still end up stored, once each, with only the bad one reporting an error.
TEST(CommitGroupFailure, AStorageFailureFailsOnlyTheCommitThatCausedIt) {
    auto storage = std::make_unique<FailingGroupStorage>();
    // Taken before the engine becomes the owner, so the test can still change and inspect the
    // storage; it is valid only while the engine lives.
    FailingGroupStorage &s = *storage;
    s.poisoned = "restaurants/r2/orders/bad";
    engine::Engine engine(std::move(storage));
    int heard = 0;
    ListenTarget doc{"restaurants/r1/orders/o1", std::nullopt};
    engine.listen(kServer, doc, [&](const TargetChange &) { ++heard; });
    const Caller r1{"r1", {}, false}, r2{"r2", {}, false};
    const auto outcomes = engine.commitGroup({{r1, {{mergeDoc("restaurants/r1/orders/o1", {{"n", 1}})}, {}, 0}},
                                              {r2, {{mergeDoc("restaurants/r2/orders/bad", {{"n", 2}})}, {}, 0}},
                                              {r1, {{mergeDoc("restaurants/r1/orders/o2", {{"n", 3}})}, "till", 1}}});
    ASSERT_EQ(outcomes.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<CommitResult>(outcomes[0]));
    ASSERT_TRUE(std::holds_alternative<Error>(outcomes[1]));
    EXPECT_EQ(std::get<Error>(outcomes[1]).code(), ErrorCode::Internal);
    EXPECT_FALSE(std::get<Error>(outcomes[1]).message().contains("r1")) << "names nothing of another tenant";
    ASSERT_TRUE(std::holds_alternative<CommitResult>(outcomes[2]));
    EXPECT_EQ(s.aborted, 1);
    // o1 took version 1 and o2 version 2, so the dropped group left no numbers behind.
    EXPECT_EQ(engine.version("restaurants/r1"), 2) << "each good commit stored once";
    EXPECT_EQ(engine.version("restaurants/r2"), 0);
    EXPECT_EQ(s.inner.get("restaurants/r1/orders/o2")->data.value("n").toInt(), 3);
    EXPECT_EQ(heard, 2) << "the reset, then the one stored change";
    // The batch number of the retried commit was kept: sent again, it is not applied twice.
    const auto again = engine.commit(r1, {{mergeDoc("restaurants/r1/orders/o2", {{"n", 4}})}, "till", 1});
    EXPECT_EQ(again.version, 2);

    // A group the storage cannot make durable at all: each commit is stored alone instead.
    s.poisoned.clear();
    // Now each commit is accepted and only the end of the group throws. The fallback has to store
    // them outside a group, since ending another one would throw again.
    s.failEnd = true;
    const auto alone = engine.commitGroup({{r1, {{mergeDoc("restaurants/r1/orders/o1", {{"n", 5}})}, {}, 0}},
                                           {r2, {{mergeDoc("restaurants/r2/orders/x", {{"n", 6}})}, {}, 0}}});
    for (const auto &o : alone) EXPECT_TRUE(std::holds_alternative<CommitResult>(o));
    EXPECT_EQ(s.aborted, 2);
    // The repeated batch above took no version, so r1 moves from 2 to 3, while r2 gets its first.
    EXPECT_EQ(engine.version("restaurants/r1"), 3);
    EXPECT_EQ(engine.version("restaurants/r2"), 1);
    // Only the new write to o1 adds a change; the dropped attempt must not be heard as well.
    EXPECT_EQ(heard, 3);
}

// A device's requests are answered in the order it sent them, a read after its write included.
TEST(CommitOrder, ARequestAfterACommitSeesIt) {
    ServerWorld world(Backend::Sqlite);
    RawLink link(world.url());
    ASSERT_EQ(link.socket().state(), QAbstractSocket::ConnectedState);
    const auto &received = link.received();
    auto send = [&](const wire::Message &m) { link.socket().sendBinaryMessage(wire::encode(m)); };
    send({wire::kind::hello, 0,
          QCborMap{{QStringLiteral("version"), wire::kProtocolVersion},
                   {QStringLiteral("token"), world.tokens->issue("r1")}}});
    // The read below is sent without waiting for this commit's answer, so the order rests on the
    // server and not on the client's pauses.
    send({wire::kind::commit, 1,
          wire::encodeCommitRequest({{mergeDoc("restaurants/r1/bills/B-1", {{"total", 5}})}, {}, 0})});
    send({wire::kind::get, 2, QCborValue("restaurants/r1/bills/B-1")});
    // Three messages are due: the reply to the hello at index 0, then the answers to requests 1
    // and 2.
    ASSERT_TRUE(waitUntil([&] { return received.size() >= 3; }));
    EXPECT_EQ(received[1].kind, wire::kind::ok);
    EXPECT_EQ(received[1].id, 1);
    EXPECT_EQ(received[2].id, 2);
    // The bill is written by the commit just before, so it exists here only if the read ran after
    // it.
    EXPECT_TRUE(wire::decodeDocument(received[2].body).exists);
}

}  // namespace

// Commits of many restaurants made durable together: each restaurant keeps its order and its
// numbering without gaps, and what fails in a group fails only what it must.
#include "server_fixture.h"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <thread>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

QString bill(int restaurant, const QString &name) {
    return QStringLiteral("restaurants/r%1/bills/%2").arg(restaurant).arg(name);
}

QString root(int restaurant) {
    return QStringLiteral("restaurants/r%1").arg(restaurant);
}

class GroupCommit : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            REQUIRE_POSTGRES();
            schema = std::make_unique<PostgresSchema>();
        }
    }
    std::unique_ptr<engine::Storage> openStorage() {
        if (GetParam() == Backend::Sqlite)
            return std::make_unique<engine::SqliteStorage>(dir.filePath(file));
        return std::make_unique<engine::PostgresStorage>(schema->address());
    }
    // The store refuses every write of `path` as it is stored: `how` is "abort" (the statement
    // fails) or "rollback" (SQLite undoes the whole transaction, as it may on a full disk).
    void poison(const QString &path, const QString &how) {
        const StoreConnection side(dir.filePath(file), schema.get());
        if (GetParam() == Backend::Sqlite) {
            const QString raise = how == "rollback" ? "ROLLBACK" : "ABORT";
            for (const char *event : {"INSERT", "UPDATE"})
                side.run(QStringLiteral("CREATE TRIGGER poison_%1 BEFORE %1 ON documents WHEN NEW.path = '%2' "
                                        "BEGIN SELECT RAISE(%3, 'poisoned'); END")
                             .arg(event, path, raise));
            return;
        }
        side.run(QStringLiteral("CREATE FUNCTION poison() RETURNS trigger AS $$ BEGIN IF NEW.path = '%1' THEN "
                                "RAISE EXCEPTION 'poisoned'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                     .arg(path));
        side.run(QStringLiteral(
            "CREATE TRIGGER poison BEFORE INSERT OR UPDATE ON documents FOR EACH ROW EXECUTE FUNCTION poison()"));
    }

    std::unique_ptr<PostgresSchema> schema;
    QTemporaryDir dir;
    QString file = QStringLiteral("engine.sqlite");
};

// Bills of every restaurant in each group, two of each restaurant one after the other, from as many
// threads as the engine has lanes and more: every restaurant numbers its bills without gaps, a group's
// two bills of a restaurant take consecutive numbers in their order, and its listener hears them so.
TEST_P(GroupCommit, GroupsOfManyRestaurantsFromSeveralThreadsKeepEachRestaurantsOrderWithoutGaps) {
    engine::Engine engine(openStorage());
    constexpr int kRestaurants = 10;
    constexpr int kGroups = 12;
    const int threads = std::max(engine.commitLanes(), 2) + 1;
    struct Heard {
        std::mutex mutex;
        std::vector<qint64> versions;
    };
    std::vector<std::unique_ptr<Heard>> heard;
    for (int r = 0; r < kRestaurants; ++r) {
        heard.push_back(std::make_unique<Heard>());
        ListenTarget bills;
        bills.query = QuerySpec{};
        bills.query->parentPath = root(r);
        bills.query->collectionId = "bills";
        engine.listen(kServer, bills, [h = heard.back().get()](const TargetChange &c) {
            std::lock_guard lock(h->mutex);
            for (const auto &d : c.members) h->versions.push_back(d.version);
        });
    }
    std::mutex answeredMutex;
    std::vector<std::vector<qint64>> answered(kRestaurants);
    std::vector<std::thread> lanes;
    for (int t = 0; t < threads; ++t)
        lanes.emplace_back([&, t] {
            for (int g = t; g < kGroups; g += threads) {
                std::vector<engine::Engine::CommitCall> calls;
                for (int r = 0; r < kRestaurants; ++r)
                    for (int k = 0; k < 2; ++k)
                        calls.push_back({kServer, {{setDoc(bill(r, QStringLiteral("G%1-%2").arg(g).arg(k)), {{"n", k}})}, {}, 0}});
                const auto outcomes = engine.commitGroup(calls);
                std::lock_guard lock(answeredMutex);
                for (int r = 0; r < kRestaurants; ++r) {
                    const auto *first = std::get_if<CommitResult>(&outcomes[size_t(2 * r)]);
                    const auto *second = std::get_if<CommitResult>(&outcomes[size_t(2 * r + 1)]);
                    ASSERT_TRUE(first && second);
                    EXPECT_EQ(second->version, first->version + 1) << "restaurant " << r << ", group " << g;
                    answered[size_t(r)].push_back(first->version);
                    answered[size_t(r)].push_back(second->version);
                }
            }
        });
    for (auto &l : lanes) l.join();
    for (int r = 0; r < kRestaurants; ++r) {
        std::vector<qint64> &mine = answered[size_t(r)];
        std::sort(mine.begin(), mine.end());
        std::vector<qint64> expected(2 * kGroups);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(mine, expected) << "restaurant " << r << ": a gap or a number given twice";
        EXPECT_EQ(engine.version(root(r)), 2 * kGroups);
        Heard &h = *heard[size_t(r)];
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard lock(h.mutex);
            return h.versions.size() == mine.size();
        })) << "restaurant " << r;
        std::lock_guard lock(h.mutex);
        EXPECT_EQ(h.versions, mine) << "restaurant " << r << ": heard out of order";
    }
}

// A group whose writes take many more statements than are sent before one waits for their answers
// (every field of a wide bill changed, and many bills) is stored whole, its index rows and all.
TEST_P(GroupCommit, AGroupOfManyStatementsIsStoredWhole) {
    engine::Engine engine(openStorage());
    constexpr int kFields = 150;
    QVariantMap before, after;
    for (int f = 0; f < kFields; ++f) {
        before.insert(QStringLiteral("f%1").arg(f), f);
        after.insert(QStringLiteral("f%1").arg(f), 1000 + f);
    }
    engine.commit(kServer, {{setDoc(bill(1, "wide"), before)}, {}, 0});
    std::vector<engine::Engine::CommitCall> calls{{kServer, {{setDoc(bill(1, "wide"), after)}, "till-1", 1}}};
    for (int b = 0; b < 100; ++b)
        calls.push_back({kServer, {{setDoc(bill(2 + b % 3, QStringLiteral("B-%1").arg(b)), {{"f7", b}})}, {}, 0}});
    for (const auto &o : engine.commitGroup(calls)) ASSERT_TRUE(std::holds_alternative<CommitResult>(o));
    const auto found = [&](int restaurant, const QVariant &value) {
        QuerySpec q;
        q.parentPath = root(restaurant);
        q.collectionId = "bills";
        q.filters = {Filter{FieldPath::parse("f7"), Op::Equal, value}};
        return engine.runQuery(kServer, q).documents.size();
    };
    EXPECT_EQ(found(1, 7), 0u) << "an index row of the old value is left";
    EXPECT_EQ(found(1, 1007), 1u);
    EXPECT_EQ(engine.getDocument(kServer, bill(1, "wide")).data, after);
    EXPECT_EQ(engine.version(root(1)), 2);
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(engine.version(root(r)), r == 2 ? 34 : 33) << r;
    EXPECT_EQ(found(3, 4), 1u);
}

// A storage as the engine sees it, counting the groups it gave up; once `fatal` is written it
// stops working for good, as a disk that fails or a database that goes away in a group does.
class WatchedStorage final : public engine::Storage {
public:
    WatchedStorage(std::unique_ptr<engine::Storage> inner, QString fatal = {})
        : inner_(std::move(inner)), fatal_(std::move(fatal)) {}
    std::optional<RemoteDocument> get(const QString &path) const override { return inner_->get(path); }
    std::optional<qint64> versionOf(const QString &path) const override { return inner_->versionOf(path); }
    void scan(const engine::ScanRequest &r, const engine::ScanVisitor &v) const override { inner_->scan(r, v); }
    using engine::Storage::commit;
    void commit(const std::vector<engine::StorageWrite> &writes, const engine::RootVersions &versions, Timestamp time,
                const std::optional<engine::AppliedBatch> &batch) override {
        for (const auto &w : writes)
            if (!fatal_.isEmpty() && w.path == fatal_) dead_ = true;
        alive();
        inner_->commit(writes, versions, time, batch);
    }
    qint64 lastVersion(const QString &root) const override { return inner_->lastVersion(root); }
    qint64 lastVersion() const override { return inner_->lastVersion(); }
    Timestamp lastCommitTime() const override { return inner_->lastCommitTime(); }
    std::optional<engine::AppliedBatch> lastBatch(const QString &id) const override { return inner_->lastBatch(id); }
    void setForeignCommitHandler(ForeignCommitHandler h) override { inner_->setForeignCommitHandler(std::move(h)); }
    void setForeignInterest(ForeignInterest i) override { inner_->setForeignInterest(std::move(i)); }
    void setSerializer(Serializer s) override { inner_->setSerializer(std::move(s)); }
    void beginGroup() override {
        alive();
        inner_->beginGroup();
    }
    void endGroup() override {
        alive();
        inner_->endGroup();
    }
    void abortGroup() override {
        ++givenUp;
        inner_->abortGroup();
    }
    bool groupStands() const override { return !dead_ && inner_->groupStands(); }
    bool stagesCommits() const override { return inner_->stagesCommits(); }
    int stages() const override { return inner_->stages(); }
    void openStage(const engine::StageKeys &keys) override {
        alive();
        inner_->openStage(keys);
    }
    void stamp() override {
        if (dead_) inner_->drop();
        alive();
        inner_->stamp();
    }
    void showStamped() override { inner_->showStamped(); }
    bool settle() override { return inner_->settle(); }
    void makeDurable() override { inner_->makeDurable(); }
    void drop() override {
        ++givenUp;
        inner_->drop();
    }

    int givenUp = 0;

private:
    void alive() const {
        if (dead_) throw Error(ErrorCode::Internal, QStringLiteral("storage commit failed: the disk is gone"));
    }
    std::unique_ptr<engine::Storage> inner_;
    QString fatal_;
    bool dead_ = false;
};

// One commit of a group that the store refuses, and one whose precondition no longer holds, fail
// alone: the others are stored, each restaurant numbered on without a gap, and the refused
// restaurant's number stays where it was.
TEST_P(GroupCommit, ACommitThatFailsInsideAGroupFailsOnlyItself) {
    const QString bad = bill(2, "bad");
    for (const QString how : {"abort", "rollback"}) {
        if (GetParam() == Backend::Postgres && how == "rollback") continue;  // one kind of failure there
        SCOPED_TRACE(how.toStdString());
        file = how + ".sqlite";
        if (schema) schema = std::make_unique<PostgresSchema>();
        auto watched = std::make_unique<WatchedStorage>(openStorage());
        WatchedStorage &storage = *watched;
        auto engine = std::make_unique<engine::Engine>(std::move(watched));
        const qint64 seen = engine->commit(kServer, {{setDoc(bill(1, "seen"), {{"n", 0}})}, {}, 0}).version;
        poison(bad, how);
        const auto outcomes = engine->commitGroup({
            {kServer, {{setDoc(bill(1, "a"), {{"n", 1}})}, {}, 0}},
            {kServer, {{setDoc(bad, {{"n", 2}})}, "till-2", 1}},
            {kServer, {{setDoc(bill(1, "seen"), {{"n", 3}}, Precondition{Precondition::Kind::Version, seen + 5})}, {}, 0}},
            {kServer, {{setDoc(bill(3, "c"), {{"n", 4}})}, "till-3", 1}},
            {kServer, {{setDoc(bill(1, "b"), {{"n", 5}})}, {}, 0}},
        });
        ASSERT_EQ(outcomes.size(), 5u);
        ASSERT_TRUE(std::holds_alternative<Error>(outcomes[1]));
        EXPECT_EQ(std::get<Error>(outcomes[1]).code(), ErrorCode::Internal);
        ASSERT_TRUE(std::holds_alternative<Error>(outcomes[2]));
        EXPECT_EQ(std::get<Error>(outcomes[2]).code(), ErrorCode::FailedPrecondition);
        for (size_t i : {0u, 3u, 4u}) ASSERT_TRUE(std::holds_alternative<CommitResult>(outcomes[i])) << i;
        EXPECT_EQ(std::get<CommitResult>(outcomes[0]).version, 2);
        EXPECT_EQ(std::get<CommitResult>(outcomes[4]).version, 3);
        EXPECT_EQ(std::get<CommitResult>(outcomes[3]).version, 1);
        EXPECT_EQ(engine->version(root(2)), 0);
        // SQLite undoes a failed statement's commit alone and keeps the group's one transaction;
        // otherwise the group is given up and each commit stored on its own (on PostgreSQL the bad
        // one's stage is given up too).
        const int givenUp = GetParam() == Backend::Postgres ? 2 : how == "abort" ? 0 : 1;
        EXPECT_EQ(storage.givenUp, givenUp);
        // What the engine answered is what the store holds, read again from the disk.
        engine.reset();
        auto reopened = openStorage();
        EXPECT_EQ(reopened->lastVersion(root(1)), 3);
        EXPECT_EQ(reopened->lastVersion(root(2)), 0);
        EXPECT_EQ(reopened->lastVersion(root(3)), 1);
        EXPECT_FALSE(reopened->get(bad));
        EXPECT_EQ(reopened->get(bill(1, "b"))->data.value("n").toInt(), 5);
        EXPECT_EQ(reopened->get(bill(1, "seen"))->data.value("n").toInt(), 0);
        EXPECT_TRUE(reopened->get(bill(3, "c")));
    }
}

// The store dies in the middle of a group: every commit of the group is answered with an error
// (none acknowledged that a restart would not find), and every commit acknowledged before is
// found after a restart, each restaurant numbered on from there.
TEST_P(GroupCommit, AStoreThatDiesInAGroupAnswersItsCommitsWithAnErrorAndKeepsWhatWasAcknowledged) {
    auto engine = std::make_unique<engine::Engine>(std::make_unique<WatchedStorage>(openStorage(), bill(2, "fatal")));
    std::vector<engine::Engine::CommitCall> before;
    for (int r = 1; r <= 3; ++r)
        for (int k = 0; k < 2; ++k)
            before.push_back({kServer, {{setDoc(bill(r, QStringLiteral("ok-%1").arg(k)), {{"n", k}})}, {}, 0}});
    for (const auto &o : engine->commitGroup(before)) ASSERT_TRUE(std::holds_alternative<CommitResult>(o));
    const auto outcomes = engine->commitGroup({
        {kServer, {{setDoc(bill(1, "lost"), {{"n", 1}})}, "till-1", 1}},
        {kServer, {{setDoc(bill(2, "fatal"), {{"n", 2}})}, {}, 0}},
        {kServer, {{setDoc(bill(3, "lost"), {{"n", 3}})}, {}, 0}},
    });
    ASSERT_EQ(outcomes.size(), 3u);
    for (const auto &o : outcomes) {
        ASSERT_TRUE(std::holds_alternative<Error>(o));
        EXPECT_EQ(std::get<Error>(o).code(), ErrorCode::Internal);
        EXPECT_FALSE(std::get<Error>(o).message().contains("restaurants/")) << "names no one's documents";
    }
    engine.reset();  // the server stops; another opens the store

    engine::Engine restarted(openStorage());
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(restarted.version(root(r)), 2) << "restaurant " << r;
        for (int k = 0; k < 2; ++k)
            EXPECT_TRUE(restarted.getDocument(kServer, bill(r, QStringLiteral("ok-%1").arg(k))).exists);
        EXPECT_FALSE(restarted.getDocument(kServer, bill(r, "lost")).exists);
    }
    EXPECT_FALSE(restarted.getDocument(kServer, bill(2, "fatal")).exists);
    // The batch that was never acknowledged is applied when the device sends it again.
    const CommitResult again = restarted.commit(kServer, {{setDoc(bill(1, "lost"), {{"n", 1}})}, "till-1", 1});
    EXPECT_EQ(again.version, 3);
    EXPECT_TRUE(restarted.getDocument(kServer, bill(1, "lost")).exists);
}

INSTANTIATE_TEST_SUITE_P(Backends, GroupCommit, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace

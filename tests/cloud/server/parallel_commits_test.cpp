// Commits of different restaurants on one PostgreSQL go side by side; commits of one document
// still wait for each other, across servers.
#include "server_fixture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;
using namespace std::chrono_literals;

namespace {

const Caller kTill{"till-1", {}, false};  // not privileged: the engine's access rule weighs it

// Holds the commits that reach it until it is opened, and tells when the first one came.
class Gate {
public:
    void hold() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    bool waitEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// What the listeners of an engine heard: each document's path with the version of each change.
struct Heard {
    std::mutex mutex;
    std::vector<std::pair<QString, qint64>> changes;
    engine::TargetSink sink() {
        return [this](const TargetChange &c) {
            if (c.reset) return;
            std::lock_guard lock(mutex);
            for (const auto &d : c.members) changes.emplace_back(d.path, c.version);
        };
    }
    QStringList paths() {
        std::lock_guard lock(mutex);
        QStringList out;
        for (const auto &c : changes) out << c.first;
        return out;
    }
    QList<qint64> versions() {
        std::lock_guard lock(mutex);
        QList<qint64> out;
        for (const auto &c : changes) out << c.second;
        return out;
    }
};

// PostgreSQL as the engine sees it, for storages that change how a commit reaches the disk.
class OnPostgres : public engine::Storage {
public:
    explicit OnPostgres(const engine::PostgresAddress &address) : inner_(address) {}
    std::optional<RemoteDocument> get(const QString &path) const override { return inner_.get(path); }
    std::optional<qint64> versionOf(const QString &path) const override { return inner_.versionOf(path); }
    void scan(const engine::ScanRequest &r, const engine::ScanVisitor &visit) const override { inner_.scan(r, visit); }
    using engine::Storage::commit;
    void commit(const std::vector<engine::StorageWrite> &writes, const engine::RootVersions &versions, Timestamp time,
                const std::optional<engine::AppliedBatch> &batch) override {
        inner_.commit(writes, versions, time, batch);
    }
    qint64 lastVersion(const QString &root) const override { return inner_.lastVersion(root); }
    qint64 lastVersion() const override { return inner_.lastVersion(); }
    Timestamp lastCommitTime() const override { return inner_.lastCommitTime(); }
    std::optional<engine::AppliedBatch> lastBatch(const QString &id) const override { return inner_.lastBatch(id); }
    void setForeignCommitHandler(ForeignCommitHandler h) override { inner_.setForeignCommitHandler(std::move(h)); }
    void setForeignInterest(ForeignInterest i) override { inner_.setForeignInterest(std::move(i)); }
    void setSerializer(Serializer s) override { inner_.setSerializer(std::move(s)); }
    bool stagesCommits() const override { return true; }
    int stages() const override { return inner_.stages(); }
    void openStage(const engine::StageKeys &keys) override { inner_.openStage(keys); }
    void stamp() override { inner_.stamp(); }
    void showStamped() override { inner_.showStamped(); }
    bool settle() override { return inner_.settle(); }
    void makeDurable() override { inner_.makeDurable(); }
    void drop() override { inner_.drop(); }

protected:
    engine::PostgresStorage inner_;
};

// PostgreSQL whose first commit to settle waits at a gate before it learns that it is on disk.
class SlowToDisk final : public OnPostgres {
public:
    SlowToDisk(const engine::PostgresAddress &address, Gate &gate) : OnPostgres(address), gate_(gate) {}
    bool settle() override {
        const bool first = !held_.exchange(true);
        if (first) gate_.hold();
        const bool settled = inner_.settle();
        if (!first) onDisk_ = true;  // the log is flushed in order: the held commit is on disk with it
        return settled;
    }
    void makeDurable() override {
        inner_.makeDurable();
        onDisk_ = true;
    }
    // Whether the held commit is known to be on disk (flushed by a read or with a later commit).
    bool heldIsOnDisk() const { return onDisk_; }

private:
    Gate &gate_;
    std::atomic<bool> held_ = false;
    std::atomic<bool> onDisk_ = false;
};

// PostgreSQL that goes away between storing a commit and telling that it is on disk.
class GoneBeforeTheDisk final : public OnPostgres {
public:
    using OnPostgres::OnPostgres;
    bool settle() override {
        inner_.settle();
        return !gone;
    }
    void makeDurable() override {
        if (gone) throw Error(ErrorCode::Unavailable, QStringLiteral("the database is not reachable"), 250);
        inner_.makeDurable();
    }
    std::atomic<bool> gone = false;
};

ListenTarget billsOf(const QString &restaurant) {
    ListenTarget t;
    t.query = QuerySpec{};
    t.query->parentPath = "restaurants/" + restaurant;
    t.query->collectionId = "bills";
    return t;
}

TEST(ParallelCommits, AnotherRestaurantsBillLandsWhileOnesCommitIsStillBeingChecked) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    engine::Engine a(std::make_unique<engine::PostgresStorage>(schema.address()));
    engine::Engine b(std::make_unique<engine::PostgresStorage>(schema.address()));  // a second server
    Gate gate;
    a.setAccessRule([&](const Caller &, const engine::AccessRequest &r) -> std::optional<Error> {
        if (r.access == engine::Access::Create && r.path.startsWith("restaurants/r1/")) gate.hold();
        return std::nullopt;
    });
    Heard onA, onB;
    for (const char *r : {"r1", "r2"}) {
        a.listen(kTill, billsOf(r), onA.sink());
        b.listen(kTill, billsOf(r), onB.sink());
    }

    std::thread slow([&] { a.commit(kTill, {{setDoc("restaurants/r1/bills/B-1", {{"total", 100}})}, {}, 0}); });
    ASSERT_TRUE(gate.waitEntered());
    auto quick = std::async(std::launch::async, [&] {
        return a.commit(kTill, {{setDoc("restaurants/r2/bills/B-1", {{"total", 200}})}, {}, 0}).version;
    });
    const bool landedMeanwhile = quick.wait_for(5s) == std::future_status::ready;
    gate.open();
    slow.join();
    const qint64 r2Version = quick.get();
    EXPECT_TRUE(landedMeanwhile) << "restaurant r2's bill waited for r1's commit";

    // Each restaurant numbers its own bills: each is its restaurant's first. This server's
    // listeners heard r2's first; the other server's heard each once too.
    const qint64 r1Version = a.getDocument(kTill, "restaurants/r1/bills/B-1").version;
    EXPECT_EQ(r2Version, 1);
    EXPECT_EQ(r1Version, 1);
    EXPECT_EQ(onA.paths(), QStringList({"restaurants/r2/bills/B-1", "restaurants/r1/bills/B-1"}));
    EXPECT_EQ(onA.versions(), QList<qint64>({r2Version, r1Version}));
    EXPECT_TRUE(waitUntil([&] { return onB.paths().size() >= 2; }));
    QStringList heardOnB = onB.paths();
    heardOnB.sort();
    EXPECT_EQ(heardOnB, QStringList({"restaurants/r1/bills/B-1", "restaurants/r2/bills/B-1"}));
    EXPECT_EQ(onB.versions(), QList<qint64>({1, 1}));
    EXPECT_EQ(b.getDocument(kTill, "restaurants/r1/bills/B-1").data.value("total").toInt(), 100);
    EXPECT_TRUE(waitUntil([&] { return b.version("restaurants/r1") == 1 && b.version("restaurants/r2") == 1; }));
}

// A commit waiting to learn that it is on disk holds nobody: another restaurant's bill is
// numbered, flushed and answered meanwhile, and the listeners hear both in the order stored.
TEST(ParallelCommits, ACommitWaitingForTheDiskHoldsNoOtherRestaurantsBill) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    Gate gate;
    engine::Engine a(std::make_unique<SlowToDisk>(schema.address(), gate));
    Heard heard;
    for (const char *r : {"r1", "r2"}) a.listen(kTill, billsOf(r), heard.sink());

    auto slow = std::async(std::launch::async, [&] {
        return a.commit(kTill, {{setDoc("restaurants/r1/bills/B-1", {{"total", 100}})}, {}, 0}).version;
    });
    ASSERT_TRUE(gate.waitEntered());
    auto quick = std::async(std::launch::async, [&] {
        return a.commit(kTill, {{setDoc("restaurants/r2/bills/B-1", {{"total", 200}})}, {}, 0}).version;
    });
    const bool answeredMeanwhile = quick.wait_for(5s) == std::future_status::ready;
    // r1's bill is on disk with r2's (one log, flushed in order), so both are told already.
    EXPECT_TRUE(waitUntil([&] { return heard.paths().size() >= 2; }));
    const QStringList heardMeanwhile = heard.paths();
    gate.open();
    const qint64 r1Version = slow.get();
    EXPECT_TRUE(answeredMeanwhile) << "r2's bill waited for r1's flush";
    const qint64 r2Version = quick.get();
    EXPECT_EQ(r1Version, 1);
    EXPECT_EQ(r2Version, 1) << "each restaurant numbers its own";
    EXPECT_EQ(heardMeanwhile, QStringList({"restaurants/r1/bills/B-1", "restaurants/r2/bills/B-1"}));
    EXPECT_EQ(heard.versions(), QList<qint64>({r1Version, r2Version}));
    EXPECT_EQ(a.getDocument(kTill, "restaurants/r2/bills/B-1").version, r2Version);
}

// A listener opened while a commit it shows waits to learn that it is on disk is sent its first
// change only once that commit is durable; a commit told meanwhile follows it.
TEST(ParallelCommits, AListenersFirstChangeShowsNoCommitBeforeItIsOnDisk) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    Gate gate;
    auto owned = std::make_unique<SlowToDisk>(schema.address(), gate);
    const SlowToDisk &storage = *owned;
    engine::Engine a(std::move(owned));
    auto slow = std::async(std::launch::async, [&] {
        return a.commit(kTill, {{setDoc("restaurants/r1/bills/B-1", {{"total", 100}})}, {}, 0}).version;
    });
    ASSERT_TRUE(gate.waitEntered());

    struct Told {
        bool reset;
        QStringList paths;
        bool onDisk;
    };
    std::mutex mutex;
    std::vector<Told> told;
    auto listening = std::async(std::launch::async, [&] {
        return a.listen(kTill, billsOf("r1"), [&](const TargetChange &c) {
            Told t{c.reset, {}, storage.heldIsOnDisk()};
            for (const auto &d : c.members) t.paths << d.path.section('/', -1);
            std::lock_guard lock(mutex);
            told.push_back(t);
        });
    });
    ASSERT_TRUE(waitUntil([&] { return a.listenerCount() == 1; }));
    a.commit(kTill, {{setDoc("restaurants/r1/bills/B-2", {{"total", 200}})}, {}, 0});
    listening.get();
    gate.open();
    slow.get();

    std::lock_guard lock(mutex);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[0].reset);
    EXPECT_EQ(told[0].paths, QStringList({"B-1"}));
    EXPECT_TRUE(told[0].onDisk) << "the first change showed a commit not yet on disk";
    EXPECT_FALSE(told[1].reset);
    EXPECT_EQ(told[1].paths, QStringList({"B-2"}));
}

// Two servers write one document at once, each on a claim read before the other stored: the
// first to hold the document decides, the other is refused and nothing is lost.
TEST(ParallelCommits, ARaceOnOneDocumentThroughTwoServersIsDecidedOnce) {
    REQUIRE_POSTGRES();
    struct Case {
        const char *name;
        bool seeded;  // the document exists before the race
        ErrorCode refusal;
    };
    for (const Case &c : {Case{"both create it", false, ErrorCode::AlreadyExists},
                          Case{"both update the version they read", true, ErrorCode::FailedPrecondition}}) {
        SCOPED_TRACE(c.name);
        PostgresSchema schema;
        engine::Engine a(std::make_unique<engine::PostgresStorage>(schema.address()));
        engine::Engine b(std::make_unique<engine::PostgresStorage>(schema.address()));
        const QString path = "restaurants/r1/tables/T4";
        const QString root = "restaurants/r1";
        Precondition claim = Precondition::missing();
        if (c.seeded)
            claim = Precondition::atVersion(a.commit(kTill, {{setDoc(path, {{"seat", "free"}})}, {}, 0}).version);
        Gate gate;
        a.setAccessRule([&](const Caller &, const engine::AccessRequest &r) -> std::optional<Error> {
            if (r.access != engine::Access::Get && r.path == path) gate.hold();
            return std::nullopt;
        });
        auto attempt = [&](engine::Engine &e, const char *who) -> std::optional<ErrorCode> {
            try {
                e.commit(kTill, {{setDoc(path, {{"seat", QString::fromLatin1(who)}}, claim)}, {}, 0});
                return std::nullopt;
            } catch (const Error &err) {
                return err.code();
            }
        };
        // Server a has read the document and holds on; server b tries meanwhile.
        auto onA = std::async(std::launch::async, [&] { return attempt(a, "a"); });
        ASSERT_TRUE(gate.waitEntered());
        auto onB = std::async(std::launch::async, [&] { return attempt(b, "b"); });
        std::this_thread::sleep_for(300ms);
        gate.open();
        const std::optional<ErrorCode> outcomeA = onA.get(), outcomeB = onB.get();

        EXPECT_NE(outcomeA.has_value(), outcomeB.has_value()) << "exactly one of the two writes goes through";
        const std::optional<ErrorCode> refused = outcomeA ? outcomeA : outcomeB;
        if (refused) {
            EXPECT_EQ(*refused, c.refusal);
        }
        const RemoteDocument stored = b.getDocument(kTill, path);
        EXPECT_EQ(stored.data.value("seat").toString(), outcomeA ? "b" : "a");
        // One commit more, no version skipped or taken twice.
        const qint64 expected = c.seeded ? 2 : 1;
        EXPECT_EQ(stored.version, expected);
        EXPECT_TRUE(waitUntil([&] { return a.version(root) == expected && b.version(root) == expected; }));
    }
}

}  // namespace

namespace {

// Tills of many restaurants commit at once, from as many threads as lanes: each restaurant numbers
// its own bills, each once and without gaps, from where it stood; every restaurant's listener hears
// its own bills in the order they were numbered, and one opened while the tills write misses none of
// the bills after it.
void expectManyRestaurantsNumberedWithoutGapsAndHeardInOrder(engine::Engine &a) {
    constexpr int kRestaurants = 12;
    constexpr int kBills = 15;
    // More threads than lanes (a storage of one lane takes them in turn; they wait for a lane
    // handed on), each with a till in every restaurant: a restaurant's bills come from several
    // threads at once.
    const int threads = std::max(a.commitLanes(), 4) + 2;
    std::vector<std::unique_ptr<Heard>> heard;
    std::vector<qint64> stoodAt;
    for (int r = 0; r < kRestaurants; ++r) {
        stoodAt.push_back(a.version(QStringLiteral("restaurants/r%1").arg(r)));
        heard.push_back(std::make_unique<Heard>());
        a.listen(kTill, billsOf(QStringLiteral("r%1").arg(r)), heard.back()->sink());
    }
    std::mutex answeredMutex;
    std::vector<std::vector<qint64>> answered(kRestaurants);
    std::vector<std::thread> tills;
    for (int t = 0; t < threads; ++t)
        tills.emplace_back([&, t] {
            for (int b = t; b < kBills; b += threads)
                for (int r = 0; r < kRestaurants; ++r) {
                    const QString path = QStringLiteral("restaurants/r%1/bills/B-%2").arg(r).arg(b);
                    const qint64 v = a.commit(kTill, {{setDoc(path, {{"total", b}})}, {}, 0}).version;
                    std::lock_guard lock(answeredMutex);
                    answered[r].push_back(v);
                }
        });
    // Opened while the tills write: its first change and what follows it hold every bill.
    std::mutex lateMutex;
    QSet<QString> lateSaw;
    EXPECT_TRUE(waitUntil([&] { return heard[0]->paths().size() >= 3; }));
    a.listen(kTill, billsOf("r0"), [&](const TargetChange &c) {
        std::lock_guard lock(lateMutex);
        for (const auto &d : c.members) lateSaw.insert(d.path);
    });
    for (auto &t : tills) t.join();

    for (int r = 0; r < kRestaurants; ++r) {
        std::vector<qint64> &mine = answered[r];
        std::sort(mine.begin(), mine.end());
        EXPECT_TRUE(waitUntil([&] { return heard[r]->versions().size() == kBills; })) << "restaurant " << r;
        EXPECT_EQ(heard[r]->versions(), QList<qint64>(mine.begin(), mine.end())) << "restaurant " << r;
        std::vector<qint64> expected(kBills);
        std::iota(expected.begin(), expected.end(), stoodAt[r] + 1);
        EXPECT_EQ(mine, expected) << "restaurant " << r << ": a gap or a number given twice";
        EXPECT_EQ(a.version(QStringLiteral("restaurants/r%1").arg(r)), stoodAt[r] + kBills);
    }
    std::lock_guard lock(lateMutex);
    EXPECT_EQ(lateSaw.size(), kBills) << "the listener opened meanwhile missed a bill";
}

}  // namespace

TEST(ParallelCommits, ManyRestaurantsCommittingAtOnceAreNumberedWithoutGapsAndHeardInOrder) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    engine::Engine a(std::make_unique<engine::PostgresStorage>(schema.address()));
    expectManyRestaurantsNumberedWithoutGapsAndHeardInOrder(a);
}

TEST(ParallelCommits, ManyRestaurantsCommittingAtOnceOnSqliteAreNumberedWithoutGapsAndHeardInOrder) {
    QTemporaryDir dir;
    engine::Engine a(std::make_unique<engine::SqliteStorage>(dir.filePath("engine.sqlite")));
    expectManyRestaurantsNumberedWithoutGapsAndHeardInOrder(a);
}

namespace {

// A write the server cannot know is on disk is not acknowledged: a crash could still take it
// back. It is refused with a hint, and sent again it is answered by its batch, once.
TEST(ParallelCommits, ACommitNotKnownToBeOnDiskIsRefusedAndItsRetryIsAnsweredOnce) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    auto storage = std::make_unique<GoneBeforeTheDisk>(schema.address());
    GoneBeforeTheDisk &disk = *storage;
    engine::Engine a(std::move(storage));
    Heard heard;
    a.listen(kTill, billsOf("r1"), heard.sink());
    const CommitRequest bill{{setDoc("restaurants/r1/bills/B-1", {{"total", 100}})}, "till-1", 7};

    disk.gone = true;
    try {
        a.commit(kTill, bill);
        ADD_FAILURE() << "a commit not known to be on disk was acknowledged";
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), ErrorCode::Unavailable);
        EXPECT_GT(e.retryAfterMs(), 0);
    }
    disk.gone = false;
    const CommitResult again = a.commit(kTill, bill);
    EXPECT_EQ(a.getDocument(kTill, "restaurants/r1/bills/B-1").version, again.version)
        << "the retry is answered by the batch already stored, not written a second time";
    a.commit(kTill, {{setDoc("restaurants/r1/bills/B-2", {{"total", 50}})}, "till-1", 8});
    EXPECT_TRUE(waitUntil([&] { return heard.paths().size() >= 2; }));
    EXPECT_EQ(heard.paths(), QStringList({"restaurants/r1/bills/B-1", "restaurants/r1/bills/B-2"}))
        << "the listeners hear the bill once";
}

}  // namespace

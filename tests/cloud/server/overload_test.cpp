// Past its bound on waiting commits the server refuses a write at once, with a retry hint the
// device's queue honours; every write still lands, once.
#include "server_fixture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// Holds the engine on a thread of its own until released: commits wait for it meanwhile.
class HeldEngine {
public:
    // Starts the thread, then waits until the callback runs inside withStorage. When the
    // constructor returns the engine is already held, so a commit sent on the next line is sure to
    // find it busy.
    explicit HeldEngine(engine::Engine &engine)
        : thread_([this, &engine] {
              engine.withStorage([this](const engine::Storage &) {
                  std::unique_lock hold(mutex_);
                  held_ = true;
                  moved_.notify_all();
                  // The wait gives up mutex_ while it sleeps, which lets the constructor and
                  // release() take it. The predicate covers a wakeup without cause and a release
                  // that came first.
                  moved_.wait(hold, [this] { return released_; });
                  return 0;
              });
          }) {
        std::unique_lock hold(mutex_);
        moved_.wait(hold, [this] { return held_; });
    }
    // Leaving the scope early, as a failed ASSERT does, still frees the engine and joins the
    // thread; destroying a joinable std::thread would end the process.
    ~HeldEngine() { release(); }
    // May be called more than once: the joinable check skips the second join. The lock is dropped
    // before joining because the held thread must take mutex_ again to leave its wait.
    void release() {
        {
            std::lock_guard hold(mutex_);
            released_ = true;
        }
        moved_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable moved_;
    bool held_ = false;
    bool released_ = false;
    // Declared last so that the mutex, the condition variable and both flags exist before the
    // thread that uses them starts.
    std::thread thread_;
};

class Overload : public ::testing::TestWithParam<Backend> {
protected:
    // The check belongs here because a skip in SetUp also keeps the test body from running.
    void SetUp() override {
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
    }
    // Each test calls this first with its own bounds; until then world is null and device() must
    // not be used.
    void start(server::CommitAdmission::Bounds bounds) {
        server::ServerOptions options;
        options.waitingCommits = bounds;
        world = std::make_unique<ServerWorld>(GetParam(), nullptr, options);
    }
    NetDevice device(const QString &uid, const QString &restaurant) {
        return world->device(world->tokens->issue(uid, {{"restaurantUid", restaurant}}));
    }
    // Outlives the test body, so the devices, which are locals there, are gone before the server
    // is.
    std::unique_ptr<ServerWorld> world;
};

TEST_P(Overload, WritesPastTheBoundAreRefusedWithAHintAndLandOnceRetried) {
    // Two commits of one restaurant, three of all together; none waits too long to be stored.
    start({.perRestaurant = 2, .least = 3, .most = 3, .targetWaitMs = 50, .mostWaitMs = 600'000, .retryAfterMs = 100});
    NetDevice a = device("a", "r1"), b = device("b", "r1"), c = device("c", "r1");
    NetDevice d = device("d", "r2"), e = device("e", "r2");
    // One batch of two writes. Setting the bill twice would leave no trace, but the increment
    // would count twice, so the counter shows whether a resent batch was applied again.
    const auto bill = [](NetDevice &dev, const QString &restaurant, const QString &id) {
        auto batch = dev.db.batch();
        batch.set(dev.db.doc(QStringLiteral("restaurants/%1/bills/%2").arg(restaurant, id)), {{"total", 10.0}});
        batch.set(dev.db.doc(QStringLiteral("restaurants/%1/counters/bills").arg(restaurant)),
                  {{"n", FieldValue::increment(1)}}, SetOptions::merge());
        return batch.commit();
    };
    // Sent straight over a link, past the device's queue, so the refusal comes back to the test
    // instead of being retried. Its path names r9, yet c is refused for r1's full places: what
    // counts is the restaurant in the device's token.
    const CommitRequest raw{{Write{Write::Kind::Set, "restaurants/r9/bills/raw", {{"total", 1.0}}, false, {}}}, {}, 0};
    // Kept outside the block below, since these can only finish after the engine is released;
    // awaiting them inside it would hang.
    std::vector<QCoro::Task<void>> writes;
    {
        HeldEngine held(*world->engine);
        writes.push_back(bill(a, "r1", "A1"));
        writes.push_back(bill(b, "r1", "B1"));
        // Both places must be seen taken before the raw write goes out, or it could take one
        // itself.
        ASSERT_TRUE(waitUntil([&] { return world->server->commitsWaiting() == 2; }));
        // The restaurant's two places are taken: its third write is refused at once, the engine still held.
        const std::optional<Error> third = await(commitError(c.link, raw));
        ASSERT_TRUE(third.has_value());
        EXPECT_EQ(third->code(), ErrorCode::Unavailable);
        EXPECT_EQ(third->retryAfterMs(), 100) << "the hint reaches the device";
        writes.push_back(bill(c, "r1", "C1"));  // its queue keeps it and sends it again
        writes.push_back(bill(d, "r2", "D1"));
        ASSERT_TRUE(waitUntil([&] { return world->server->commitsWaiting() == 3; }));
        // The server's three places are taken: another restaurant is refused too.
        const std::optional<Error> fourth = await(commitError(e.link, raw));
        // r2 holds only one of its two places here, so this refusal comes from the bound on all
        // restaurants: A1, B1 and D1 fill its three places.
        ASSERT_TRUE(fourth.has_value());
        EXPECT_EQ(fourth->code(), ErrorCode::Unavailable);
        EXPECT_GT(fourth->retryAfterMs(), 0);
        writes.push_back(bill(e, "r2", "E1"));
        // The two raw refusals and one each for C1 and E1 make four. It is a minimum because a
        // queue may resend, and be refused again, while the engine is held.
        ASSERT_TRUE(waitUntil([&] { return world->server->commitsShed() >= 4; }))
            << "the queued writes of c and e are sent and refused while the engine is held";
        // C1 is a single batch, but its bill and its counter count as two unsent writes.
        EXPECT_EQ(c.db.unsentWriteCount(), 2);
    }
    for (auto &w : writes) await(std::move(w));
    for (NetDevice *dev : {&a, &b, &c, &d, &e}) EXPECT_EQ(dev->db.unsentWriteCount(), 0);
    for (const QString id : {"A1", "B1", "C1"}) EXPECT_TRUE(world->stored("restaurants/r1/bills/" + id)) << id.toStdString();
    for (const QString id : {"D1", "E1"}) EXPECT_TRUE(world->stored("restaurants/r2/bills/" + id)) << id.toStdString();
    // A1, B1 and C1 add one each; a batch applied again on a retry would make it 4.
    EXPECT_EQ(world->stored("restaurants/r1/counters/bills")->value("n").toLongLong(), 3) << "each write once";
    EXPECT_EQ(world->stored("restaurants/r2/counters/bills")->value("n").toLongLong(), 2);
    EXPECT_FALSE(world->stored("restaurants/r9/bills/raw")) << "a refused write is not stored";
    EXPECT_TRUE(waitUntil([&] { return world->server->commitsWaiting() == 0; })) << "every place given back";
}

TEST_P(Overload, AWriteThatWaitedTooLongIsRefusedWhenItsTurnComesAndLandsOnceRetried) {
    // Three commits stay far below the eight places, so a refusal in this test can only come from
    // the 200 ms limit on waiting.
    start({.perRestaurant = 8, .least = 8, .most = 8, .targetWaitMs = 50, .mostWaitMs = 200, .retryAfterMs = 100});
    NetDevice a = device("a", "r1"), b = device("b", "r1"), c = device("c", "r1");
    const auto counted = [](NetDevice &dev, const QString &id) {
        auto batch = dev.db.batch();
        batch.set(dev.db.doc("restaurants/r1/bills/" + id), {{"total", 10.0}});
        batch.set(dev.db.doc("restaurants/r1/counters/bills"), {{"n", FieldValue::increment(1)}}, SetOptions::merge());
        return batch.commit();
    };
    const CommitRequest raw{{Write{Write::Kind::Set, "restaurants/r1/bills/raw", {{"total", 1.0}}, false, {}}}, {}, 0};
    QCoro::Task<void> first = counted(a, "A1");
    QCoro::Task<void> queued;
    QCoro::Task<std::optional<Error>> late;
    {
        HeldEngine held(*world->engine);
        // A1 is on a lane, held; the restaurant's next commits wait behind it, admitted. Only
        // once a lane has it: sent before, they would join its group.
        ASSERT_TRUE(waitUntil(
            [&] { return world->server->commitsWaiting() == 1 && world->server->commitsQueued() == 0; }));
        queued = counted(b, "B1");
        late = commitError(c.link, raw);
        ASSERT_TRUE(waitUntil([&] { return world->server->commitsWaiting() == 3; }));
        // The condition is never true, so this is a pause of 400 ms, twice mostWaitMs: B1 and the
        // raw write are both overdue when the engine is released.
        waitUntil([] { return false; }, 400);
        EXPECT_EQ(world->server->commitsShed(), 0) << "a waiting commit is only judged when its turn comes";
    }
    const std::optional<Error> refused = await(std::move(late));
    ASSERT_TRUE(refused.has_value()) << "stored after waiting past the bound";
    EXPECT_EQ(refused->code(), ErrorCode::Unavailable);
    EXPECT_EQ(refused->retryAfterMs(), 100);
    await(std::move(first));
    await(std::move(queued));
    // One refusal for the raw write and at least one for B1.
    EXPECT_GE(world->server->commitsShed(), 2) << "B1's first attempt was refused too";
    EXPECT_EQ(b.db.unsentWriteCount(), 0);
    EXPECT_TRUE(world->stored("restaurants/r1/bills/A1")) << "the held commit is stored: it was on its lane in time";
    EXPECT_TRUE(world->stored("restaurants/r1/bills/B1")) << "the device's queue sent it again";
    // No queue stands behind the raw write, so nothing sends it again after its refusal.
    EXPECT_FALSE(world->stored("restaurants/r1/bills/raw"));
    EXPECT_EQ(world->stored("restaurants/r1/counters/bills")->value("n").toLongLong(), 2) << "each write once";
    EXPECT_TRUE(waitUntil([&] { return world->server->commitsWaiting() == 0; })) << "every place given back";
}

// A lane takes as many commits as add about `mostStageMs` to a stage, by what stages took beyond
// what every stage takes, so a slow store cannot make one stage hold its commits long.
TEST(StageBound, ALaneTakesAsManyCommitsAsFitTheStagesTimeBeyondItsFixedCost) {
    using std::chrono::microseconds;
    struct Stage {
        int commits;
        int micros;
    };
    struct Case {
        const char *what;
        std::vector<Stage> stages;
        // Commits expected to fit in 25 ms. With stages of 2 in 20 ms and 10 in 30 ms, the 10 ms
        // beyond the shorter stage is spread over 10 commits: 1 ms each, so 25 fit. At 100 ms each
        // not even one would fit, yet 4 are allowed; at 0.1 µs each 250,000 would, and 4096 is the
        // limit.
        int most;
    } cases[] = {
        {"nothing measured yet", {}, 4096},
        {"small stages tell only the fixed cost", {{1, 3000}, {3, 4000}}, 4096},
        {"5 ms a commit", {{10, 50000}}, 5},
        {"the fixed cost is not counted as the commits'", {{2, 20000}, {10, 30000}}, 25},
        {"a very slow store still takes a few", {{10, 1000000}}, 4},
        {"a fast store takes many", {{10, 1000}}, 250},
        {"never past the bound on waiting commits", {{10, 1}}, 4096},
    };
    for (const Case &c : cases) {
        // A new object for each case, so that no measurement carries over into the next.
        server::CommitAdmission admission(server::CommitAdmission::Bounds{.mostStageMs = 25});
        for (const Stage &s : c.stages) admission.staged(s.commits, microseconds(s.micros));
        EXPECT_EQ(admission.mostPerStage(), c.most) << c.what;
    }
}

// Only the TEST_P tests run per backend; the StageBound test needs no store and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, Overload, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace

// The server's work off the event loop: one restaurant's requests in order, another's beside
// them, and a connection's answers in the order it asked.
#include "raw_link.h"
#include "server_fixture.h"

#include "cloud/engine/access_rules.h"
#include "cloud/engine/resume_point.h"
#include "cloud/server/tenant_queues.h"

#include <gtest/gtest.h>

#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <qcorotimer.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>

using namespace server_testing;
using cloud::ErrorCode;
using cloud::Write;
using cloud_testing::setDoc;
using cloud::server::TenantQueues;

namespace {

// With two threads, a1 blocks one of them on the gate, so b1 can finish only if the other thread
// serves it and a2 is held back rather than started beside a1.
TEST(TenantQueues, ABusyRestaurantHoldsOnlyItsOwnLaterJobs) {
    TenantQueues queues(2);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::mutex m;
    std::vector<QString> done;
    auto record = [&](const QString &what) {
        // Jobs record from worker threads while the test thread reads the list, so both sides take
        // the mutex.
        std::lock_guard hold(m);
        done.push_back(what);
    };
    std::promise<void> otherDone, secondDone;
    queues.post("a", [&] {
        opened.wait();
        record("a1");
    });
    queues.post("a", [&] {
        record("a2");
        secondDone.set_value();
    });
    queues.post("b", [&] {
        record("b1");
        otherDone.set_value();
    });
    // The other restaurant is served while the first one's job waits; its second job waits behind it.
    ASSERT_EQ(otherDone.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    {
        // The lock lives in its own block. Held past the gate's opening, it would block a1 inside
        // record, and the wait for a2 would run out.
        std::lock_guard hold(m);
        EXPECT_EQ(done, std::vector<QString>{"b1"});
    }
    gate.set_value();
    ASSERT_EQ(secondDone.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::lock_guard hold(m);
    EXPECT_EQ(done, (std::vector<QString>{"b1", "a1", "a2"}));
}

// The single thread is parked on the gate until all 40 jobs and then b are queued, so the posting
// order is fixed before any of them runs. Taken strictly in that order, b would land at index 40.
TEST(TenantQueues, ARestaurantWithManyJobsLetsAnotherInAndStopRunsLateJobsInPlace) {
    TenantQueues queues(1);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::mutex m;
    std::vector<QString> done;
    std::promise<void> allDone;
    queues.post("a", [&] { opened.wait(); });
    for (int i = 0; i < 40; ++i)
        queues.post("a", [&, i] {
            std::lock_guard hold(m);
            done.push_back(QStringLiteral("a%1").arg(i));
            // Signals only that the last a job ran; whether b ran before it is checked below by
            // looking for it in the list.
            if (i == 39) allDone.set_value();
        });
    queues.post("b", [&] {
        std::lock_guard hold(m);
        done.push_back("b");
    });
    gate.set_value();
    ASSERT_EQ(allDone.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    {
        std::lock_guard hold(m);
        // The distance from the start is the number of a jobs recorded before b: at index 8, eight
        // of them went first. The bound of 20 leaves room for turns of several jobs.
        const auto b = std::find(done.begin(), done.end(), QStringLiteral("b"));
        ASSERT_NE(b, done.end());
        EXPECT_LT(b - done.begin(), 20) << "one thread: the second restaurant waits for a turn, not for all 40";
        // With b taken out, the rest must still read a0 to a39, since letting another restaurant
        // in may not reorder the first one's jobs.
        std::vector<QString> own;
        for (const auto &d : done)
            if (d != "b") own.push_back(d);
        for (int i = 0; i < 40; ++i) EXPECT_EQ(own[size_t(i)], QStringLiteral("a%1").arg(i));
    }
    queues.stop();
    bool ran = false;
    // After stop, post runs the job before it returns, on the calling thread. That is why a plain
    // bool can be checked on the next line without a wait.
    queues.post("a", [&] { ran = true; });
    EXPECT_TRUE(ran);
}

// What a worker's job waits for on the event loop (a process, a network request) runs there and
// hands its result back to the restaurant's worker, as sending a sign-in code does.
TEST(TenantQueues, WorkThatNeedsTheEventLoopRunsThereAndComesBackToItsRestaurant) {
    TenantQueues queues(2);
    // The plain variables below are written before this atomic is set and read only after the test
    // thread has seen it true, so it publishes them as well.
    std::atomic<bool> done = false;
    int answer = 0;
    bool ranOnTheLoop = false;
    bool backOnAWorker = false;
    // Keeps the task object beyond the queued job that starts it: the job returns as soon as the
    // coroutine first suspends.
    std::optional<QCoro::Task<>> waiting;
    // What sending a code captures: the sender and the texts it sends.
    const auto send = [&](std::shared_ptr<int> number, QString text) -> QCoro::Task<> {
        ranOnTheLoop = QThread::currentThread() == QCoreApplication::instance()->thread();
        // The timer lives in the coroutine's frame, so it outlasts the suspension below. It fires
        // only on a thread that runs an event loop.
        QTimer timer;  // needs the loop
        timer.setSingleShot(true);
        timer.start(5);
        co_await qCoro(timer).waitForTimeout();
        // 40 from the shared number plus the 2 characters of the text gives 42, so both captured
        // values must have survived the change of thread and the timer's wait.
        answer = *number + int(text.size());
    };
    const auto wait = [&]() -> QCoro::Task<> {
        // The number and the text are captured by value, so the callable owns what it needs when
        // it is called on the other thread.
        auto sending = cloud::engine::onEventLoop<void>(
            [send, number = std::make_shared<int>(40), text = QStringLiteral("42")] { return send(number, text); });
        co_await std::move(sending);
        backOnAWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
        done = true;
    };
    queues.post("a", [&] { waiting.emplace(wait()); });
    // The test itself has to turn the event loop, or the work sent there would never run. The ten
    // seconds bound the loop should the result not come.
    QElapsedTimer since;
    since.start();
    while (!done && since.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(ranOnTheLoop);
    EXPECT_TRUE(backOnAWorker);
    // Stops the queues while the locals the job refers to still exist; queues is declared first
    // and so would be destroyed after them.
    queues.stop();
}

// Requests sent back to back without waiting: each answer reflects everything sent before it,
// a commit's and a token change's included.
TEST(ServerWorkers, AConnectionsAnswersFollowTheOrderItAsked) {
    ServerWorld world(Backend::Sqlite);
    // The final read depends on this rule: it is what refuses a path under r1 to a caller holding
    // a token for r2.
    world.engine->setAccessRule(cloud::engine::restaurantAccessRule());
    RawLink link(world.url(), world.tokens->issue("r1"));
    const QString bill = "restaurants/r1/notes/n1";
    // All six requests are posted before any answer is awaited, so a read that overtook or fell
    // behind a commit would show the wrong total.
    const qint64 first =
        link.post({wire::kind::commit, 0, wire::encodeCommitRequest({{setDoc(bill, {{"total", 5}})}, {}, 0})});
    const qint64 read1 = link.post({wire::kind::get, 0, QCborValue(bill)});
    const qint64 second =
        link.post({wire::kind::commit, 0, wire::encodeCommitRequest({{setDoc(bill, {{"total", 6}})}, {}, 0})});
    const qint64 read2 = link.post({wire::kind::get, 0, QCborValue(bill)});
    const qint64 auth = link.post({wire::kind::auth, 0, QCborValue(world.tokens->issue("r2"))});
    const qint64 read3 = link.post({wire::kind::get, 0, QCborValue(bill)});

    EXPECT_EQ(link.answerTo(first).kind, wire::kind::ok);
    // The first read must give 5 although the commit of 6 may already have arrived; the second
    // must give 6.
    EXPECT_EQ(wire::decodeDocument(link.answerTo(read1).body).data.value("total").toInt(), 5);
    EXPECT_EQ(link.answerTo(second).kind, wire::kind::ok);
    EXPECT_EQ(wire::decodeDocument(link.answerTo(read2).body).data.value("total").toInt(), 6);
    EXPECT_EQ(link.answerTo(auth).kind, wire::kind::ok);
    const wire::Message refused = link.answerTo(read3);
    ASSERT_EQ(refused.kind, wire::kind::fail) << "read with the new token, which names another restaurant";
    EXPECT_EQ(wire::decodeError(refused.body).code(), ErrorCode::PermissionDenied);
}

TEST(ServerWorkers, AListenEndedWhileItOpensOrByItsConnectionLeavesNoListener) {
    ServerWorld world(Backend::Sqlite);
    const QString bill = "restaurants/r1/bills/B-1";
    const QCborValue target = wire::encodeTarget(cloud::ListenTarget{bill, std::nullopt});
    {
        RawLink link(world.url(), world.tokens->issue("r1"));
        // Opened and ended at once, many times over, and one left open as the connection closes.
        for (int i = 0; i < 50; ++i) {
            // Sent on the raw socket so that the test picks the id itself. All 50 pairs reuse 7,
            // so an unlisten can arrive while its listen is still opening, and the next listen
            // takes the same id at once.
            link.socket().sendBinaryMessage(wire::encode({wire::kind::listen, 7, target}));
            link.socket().sendBinaryMessage(wire::encode({wire::kind::unlisten, 7, {}}));
        }
        // Id 8 gets no unlisten; only the closing of the connection can end it.
        link.socket().sendBinaryMessage(wire::encode({wire::kind::listen, 8, target}));
        const qint64 read = link.post({wire::kind::get, 0, QCborValue(bill)});
        EXPECT_EQ(link.answerTo(read).kind, wire::kind::ok);
        // Of 51 listens 50 were ended, so the count must settle at 1. It is polled, as the
        // engine's count may lag behind the answer to the read.
        EXPECT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 1; }))
            << world.engine->listenerCount() << " listeners";
        link.socket().close();
        EXPECT_TRUE(waitUntil([&] { return link.socket().state() == QAbstractSocket::UnconnectedState; }));
    }
    // The client's socket being closed does not mean the server has finished its side, so the
    // count is polled here too.
    EXPECT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 0; }))
        << world.engine->listenerCount() << " listeners";
}

// The staff entry is read again on the restaurant's worker while the connection stays open: once
// it is set inactive, the connection ends and its listeners with it.
TEST(ServerWorkers, AnOpenConnectionOfAStaffMemberSetInactiveEnds) {
    ServerWorld world(Backend::Sqlite);
    cloud::server::ServerOptions options;
    // A short interval lets the test see several checks of the staff entry without a long wait.
    options.staffStandingCheckMs = 50;
    world.server = std::make_unique<cloud::server::CloudServer>(world.engine, world.tokens, options);
    world.server->start();
    const cloud::Caller server{"server", {}, true};
    const QString entry = "restaurants/r1/staff/s1";
    // The entry is written as active before the connection opens, so that the checks find a
    // standing to confirm.
    world.engine->commit(server, {{setDoc(entry, {{"name", "Ravi"}, {"isActive", true}})}, {}, 0});
    RawLink link(world.url(),
                 world.tokens->issue("p1", {{"restaurantUid", "r1"}, {"staffId", "s1"}, {"role", "waiter"}}));
    link.post(
        {wire::kind::listen, 0, wire::encodeTarget(cloud::ListenTarget{"restaurants/r1/tables/t1", std::nullopt})});
    const qint64 read = link.post({wire::kind::get, 0, QCborValue(QStringLiteral("restaurants/r1/tables/t1"))});
    EXPECT_EQ(link.answerTo(read).kind, wire::kind::ok);
    // The condition is never true, so this simply lets 200 ms pass, about four check intervals of
    // 50 ms.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(link.socket().state(), QAbstractSocket::ConnectedState) << "an active entry keeps its connection";

    world.engine->commit(server, {{setDoc(entry, {{"name", "Ravi"}, {"isActive", false}})}, {}, 0});
    // The closing message answers no request of the client, so it is looked up under the id -1.
    const wire::Message ended = link.answerTo(-1);
    ASSERT_EQ(ended.kind, wire::kind::refused);
    EXPECT_EQ(wire::decodeError(ended.body).code(), ErrorCode::PermissionDenied);
    EXPECT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 0; }));
}

}  // namespace

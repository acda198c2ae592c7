// The I/O threads' event loop: what is handed to it from elsewhere runs at once, its timers fire
// and stop as Qt's do, and its sockets are heard when ready (reads, writes held back by a full
// buffer, the peer closing) including when a handler drops another socket in the same turn.
#include "cloud/server/epoll_dispatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

using cloud::server::EpollDispatcher;

namespace {

// A thread running its loop on the dispatcher, and a place on it to run things.
class EpollThread {
public:
    EpollThread() {
        thread_.setEventDispatcher(new EpollDispatcher);
        context_ = new QObject;
        context_->moveToThread(&thread_);
        thread_.start();
    }
    ~EpollThread() {
        QMetaObject::invokeMethod(
            context_, [c = context_] { delete c; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    // Runs `work` on the thread and waits for it.
    void run(const std::function<void()> &work) {
        QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
    }
    QObject *context() const { return context_; }
    QThread &thread() { return thread_; }

private:
    QThread thread_;
    QObject *context_ = nullptr;
};

bool waitFor(const std::function<bool()> &done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

TEST(EpollDispatcher, WorkHandedOverFromAnotherThreadRunsWithNothingElseToWakeTheLoop) {
    EpollThread loop;
    std::atomic<int> ran{0};
    for (int i = 0; i < 1000; ++i)
        QMetaObject::invokeMethod(
            loop.context(), [&ran] { ++ran; }, Qt::QueuedConnection);
    EXPECT_TRUE(waitFor([&] { return ran.load() == 1000; }));
    // And a deletion asked for on the thread happens there.
    QPointer<QObject> doomed;
    loop.run([&] {
        doomed = new QObject;
        doomed->deleteLater();
    });
    EXPECT_TRUE(waitFor([&] { return doomed.isNull(); }));
}

TEST(EpollDispatcher, TimersFireRepeatStopAndAnswerTheirRemainingTime) {
    EpollThread loop;
    std::atomic<int> repeats{0}, singles{0}, stoppedInside{0};
    QTimer *repeating = nullptr, *stopping = nullptr;
    std::atomic<int> remaining{-2};
    loop.run([&] {
        repeating = new QTimer(loop.context());
        QObject::connect(repeating, &QTimer::timeout, [&] { ++repeats; });
        repeating->start(2);
        QTimer::singleShot(5, loop.context(), [&] { ++singles; });
        // Stopped by its own first turn: never heard again.
        stopping = new QTimer(loop.context());
        QObject::connect(stopping, &QTimer::timeout, [&] {
            ++stoppedInside;
            stopping->stop();
        });
        stopping->start(1);
        auto *far = new QTimer(loop.context());
        far->start(60000);
        remaining = far->remainingTime();
    });
    EXPECT_TRUE(waitFor([&] { return repeats.load() >= 20 && singles.load() == 1; }));
    EXPECT_GT(remaining.load(), 50000);
    EXPECT_LE(remaining.load(), 60000);
    loop.run([&] { repeating->stop(); });
    const int atStop = repeats.load();
    QThread::msleep(30);
    loop.run([] {});
    EXPECT_EQ(repeats.load(), atStop);
    EXPECT_EQ(singles.load(), 1);
    EXPECT_EQ(stoppedInside.load(), 1);
}

TEST(EpollDispatcher, SocketsAreHeardWhenReadyForReadsHeldBackWritesAndTheClose) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    EpollThread loop;
    QTcpSocket *echo = nullptr;
    std::atomic<bool> closed{false};
    loop.run([&] {
        echo = new QTcpSocket(loop.context());
        // Echoes what it reads: what it writes back is more than a socket buffer holds, so the
        // write notifier must carry the rest.
        QObject::connect(echo, &QTcpSocket::readyRead, [&] { echo->write(echo->readAll()); });
        QObject::connect(echo, &QTcpSocket::disconnected, [&] { closed = true; });
        echo->connectToHost(QHostAddress::LocalHost, listener.serverPort());
    });
    ASSERT_TRUE(waitFor([&] { return listener.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
    QByteArray sent(8 * 1024 * 1024, '\0');
    for (int i = 0; i < sent.size(); ++i) sent[i] = char(i * 7 + i / 4096);
    peer->write(sent);
    QByteArray back;
    ASSERT_TRUE(waitFor([&] {
        back += peer->readAll();
        return back.size() >= sent.size();
    }));
    EXPECT_TRUE(back == sent);
    peer->disconnectFromHost();
    EXPECT_TRUE(waitFor([&] { return closed.load(); }));
}

TEST(EpollDispatcher, AHandlerThatDropsAnotherReadySocketsNotifierLeavesItUnheard) {
    EpollThread loop;
    int first[2], second[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, first), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, second), 0);
    std::atomic<int> heardFirst{0}, heardSecond{0};
    QSocketNotifier *a = nullptr, *b = nullptr;
    loop.run([&] {
        a = new QSocketNotifier(first[0], QSocketNotifier::Read);
        b = new QSocketNotifier(second[0], QSocketNotifier::Read);
        // Whichever is heard first drops the other: both are ready in the same turn.
        QObject::connect(a, &QSocketNotifier::activated, [&] {
            ++heardFirst;
            delete std::exchange(b, nullptr);
            a->setEnabled(false);
        });
        QObject::connect(b, &QSocketNotifier::activated, [&] {
            ++heardSecond;
            delete std::exchange(a, nullptr);
            b->setEnabled(false);
        });
    });
    // Both ready before the loop next waits.
    loop.run([&] {
        ASSERT_EQ(::write(first[1], "x", 1), 1);
        ASSERT_EQ(::write(second[1], "y", 1), 1);
    });
    EXPECT_TRUE(waitFor([&] { return heardFirst.load() + heardSecond.load() > 0; }));
    QThread::msleep(20);
    loop.run([] {});
    EXPECT_EQ(heardFirst.load() + heardSecond.load(), 1);
    loop.run([&] {
        delete a;
        delete b;
    });
    for (int fd : {first[0], first[1], second[0], second[1]}) ::close(fd);
}

}  // namespace

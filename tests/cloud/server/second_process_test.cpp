// A till in this process and a second device in a process of its own, both on one server.
#include "server_fixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// The second device: run by the test below as a process of its own (the test program started
// again with this test alone); it is not run on its own.
TEST(SecondDevice, DISABLED_FollowsTheBillsOfTheTill) {
    // Both values come through the environment because this runs as a fresh process that shares no
    // memory with the test that starts it.
    const QString url = qEnvironmentVariable("ZERBANO_SECOND_DEVICE_URL");
    const QString token = qEnvironmentVariable("ZERBANO_SECOND_DEVICE_TOKEN");
    ASSERT_FALSE(url.isEmpty()) << "started without the address of the server";
    NetworkOptions options;
    options.url = QUrl(url);
    auto link = std::make_shared<NetworkTransport>(options, token);
    Firestore db = Firestore::connect(link);
    link->start();
    QueryEvents ev;
    auto reg = db.collection("restaurants/r1/bills").listen(ev.onNext(), ev.onError());
    // A snapshot not taken from the cache proves the listener is live on the server, so a bill
    // written after this point arrives as a change.
    ASSERT_TRUE(waitUntil([&] { return !ev.snapshots.empty() && !ev.snapshots.back().metadata().fromCache; }));
    std::printf("following\n");
    // Output to a pipe is buffered in blocks. Without the flush the parent would not see the word,
    // and it writes the bill only once it has.
    std::fflush(stdout);
    ASSERT_TRUE(waitUntil([&] { return ev.lastIds().contains("B-42"); }, 20000));
    // B-42 is the only bill in this fresh world, so the last document is that bill.
    const auto bill = ev.snapshots.back().docs().back();
    std::printf("seen %s %.2f after %lld us\n", qPrintable(bill.get("billNumber").toString()),
                bill.get("total").toDouble(),
                qlonglong(Clock::instance().nowMicros() - bill.get("sentAt").toLongLong()));
    std::fflush(stdout);
}

TEST(TwoProcesses, SecondDeviceSeesTheTillsBill) {
    ServerWorld world(Backend::Sqlite);
    NetDevice till = world.device(world.tokens->issue("r1"));

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZERBANO_SECOND_DEVICE_URL", world.url().toString());
    env.insert("ZERBANO_SECOND_DEVICE_TOKEN", world.tokens->issue("r1"));
    second.setProcessEnvironment(env);
    // Both flags are needed: the filter selects the test, but a DISABLED_ test is skipped unless
    // disabled tests are asked for.
    second.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=SecondDevice.DISABLED_FollowsTheBillsOfTheTill"});
    QString output;
    // The wait also ends when the child exits, so an early failure is reported with its output at
    // once and not after 20 seconds.
    ASSERT_TRUE(waitUntil(
        [&] {
            output += QString::fromUtf8(second.readAllStandardOutput());
            return output.contains("following") || second.state() == QProcess::NotRunning;
        },
        20000))
        << output.toStdString();
    ASSERT_TRUE(output.contains("following")) << output.toStdString();

    await(till.db.doc("restaurants/r1/bills/B-42")
              .set({{"billNumber", "W0042"}, {"total", 310.0}, {"sentAt", qlonglong(Clock::instance().nowMicros())}}));
    ASSERT_TRUE(waitUntil(
        [&] {
            output += QString::fromUtf8(second.readAllStandardOutput());
            return second.state() == QProcess::NotRunning;
        },
        20000))
        << output.toStdString();
    // Picks up what was printed between the last read and the exit.
    output += QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    // The total 310.0 is printed with two decimals. The delay that follows varies, so it is not
    // compared.
    EXPECT_TRUE(output.contains("seen W0042 310.00")) << output.toStdString();
}

}  // namespace

#include "box_fixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

// Tests with a second process: one that is killed while it writes, one that holds a box open.
// The child side runs in this same test binary, told what to do by the environment.
namespace box::testing {
namespace {

constexpr const char *kChildFolder = "BOX_TEST_CHILD_FOLDER";

QString childFolder() {
    return qEnvironmentVariable(kChildFolder);
}

QString valueFor(int i) {
    return QString("bill %1 ").arg(i) + QString(180, QChar('a' + i % 26));
}

QProcess *startChild(const QString &test, const QString &folder) {
    auto *child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolder, folder);
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BoxChild." + test});
    EXPECT_TRUE(child->waitForStarted());
    return child;
}

// Reads the child's report lines ("> ...", among the test runner's own) until `wanted` have come.
QStringList readReports(QProcess &child, int wanted) {
    QStringList reports;
    while (reports.size() < wanted && child.waitForReadyRead(10000)) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith("> ")) reports << line.mid(2);
        }
    }
    return reports;
}

TEST(BoxChild, WritesUntilKilled) {
    if (childFolder().isEmpty()) GTEST_SKIP() << "runs as a child process only";
    BoxStore store;
    store.setFolder(childFolder());
    UntypedBox &bills = *testing_support::runTask(store.openUntypedBox("bills"));
    for (int i = bills.count();; ++i) {
        testing_support::runTask(bills.put(QString("k%1").arg(i), Value(valueFor(i))));
        std::printf("> %d\n", i);  // acknowledged: the frame is on the disk
        std::fflush(stdout);
    }
}

TEST(BoxChild, HoldsTheBoxOpen) {
    if (childFolder().isEmpty()) GTEST_SKIP() << "runs as a child process only";
    BoxStore store;
    store.setFolder(childFolder());
    testing_support::runTask(store.openUntypedBox("bills"));
    std::printf("> open\n");
    std::fflush(stdout);
    std::getchar();  // until the parent lets go
}

TEST_F(BoxTest, EveryAcknowledgedWriteSurvivesAKill) {
    int acknowledged = 0;
    for (int killAfter : {40, 150, 333}) {
        SCOPED_TRACE(killAfter);
        std::unique_ptr<QProcess> child(startChild("WritesUntilKilled", dir_.path()));
        const QStringList reports = readReports(*child, killAfter);
        ASSERT_GE(reports.size(), killAfter);
        child->kill();
        child->waitForFinished();
        acknowledged = reports.last().toInt() + 1;

        reopen();
        UntypedBox &bills = values("bills");
        ASSERT_GE(bills.count(), acknowledged);
        // Writes that finished after the last line read may be there too (how many depends on how
        // fast the kill lands on a loaded machine); whatever is there must be whole and in order.
        for (int i = 0; i < bills.count(); ++i) {
            ASSERT_EQ(bills.get(QString("k%1").arg(i)), Value(valueFor(i))) << i;
        }
        store_->closeAll();
    }
}

TEST_F(BoxTest, AnotherProcessCannotOpenAHeldBox) {
    std::unique_ptr<QProcess> child(startChild("HoldsTheBoxOpen", dir_.path()));
    ASSERT_EQ(readReports(*child, 1), QStringList{"open"});
    try {
        values("bills");
        FAIL();
    } catch (const BoxError &e) {
        EXPECT_EQ(e.boxName(), "bills");
        EXPECT_TRUE(e.reason().startsWith("The box is in use by another process")) << e.what();
    }
    child->kill();  // the lock file stays behind and is taken again
    child->waitForFinished();
    EXPECT_TRUE(QFile::exists(path("bills.lock")));
    EXPECT_NO_THROW(values("bills"));
}

}  // namespace
}  // namespace box::testing

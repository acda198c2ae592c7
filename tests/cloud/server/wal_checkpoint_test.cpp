// The SQLite store's log is copied back into its file by a thread of its own, soon after the
// commits, so no commit does that work (holding every other restaurant's commit meanwhile) and
// the log stays short.
#include "server_fixture.h"

#include "cloud/engine/sqlite_storage.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace server_testing;
using cloud::Caller;
using cloud::Write;

namespace {

const Caller kServer{"server", {}, true};

TEST(WalCheckpoints, CommitsReachTheStoreFileWithoutACommitCopyingThem) {
    QTemporaryDir dir;
    const QString file = dir.filePath("cloud.sqlite");
    cloud::engine::Engine engine(std::make_unique<cloud::engine::SqliteStorage>(file));
    const qint64 before = QFileInfo(file).size();
    // About 2 MiB of bills: fewer log pages than a commit would ever copy back by itself.
    const QString note(100 * 1024, QLatin1Char('n'));
    for (int i = 0; i < 20; ++i)
        engine.commit(kServer, {{Write{Write::Kind::Set,
                                       QStringLiteral("restaurants/r1/bills/B-%1").arg(i),
                                       {{"note", note}, {"n", i}},
                                       false,
                                       {}}},
                                {},
                                0});
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(file).size() > before + 1024 * 1024; }, 5000))
        << "the store file is still " << QFileInfo(file).size() << " bytes";
    EXPECT_EQ(engine.getDocument(kServer, "restaurants/r1/bills/B-19").data.value("n").toInt(), 19);
}

TEST(WalCheckpoints, UnderCommitsBackToBackTheLogStartsOverInsteadOfGrowing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("cloud.sqlite");
    // A log of 64 pages at most before the writer copies the rest back itself.
    cloud::engine::Engine engine(
        std::make_unique<cloud::engine::SqliteStorage>(file, cloud::engine::IntegrityCheck::Quick, 64));
    const QString note(64 * 1024, QLatin1Char('n'));
    // Commits for a second and a half, none waiting for another: a log never started over would
    // hold every one of them (each at least its 64 KiB note).
    QElapsedTimer clock;
    clock.start();
    int commits = 0;
    while (clock.elapsed() < 1500 || commits < 50) {
        engine.commit(kServer, {{Write{Write::Kind::Set,
                                       QStringLiteral("restaurants/r1/bills/B-%1").arg(commits % 20),
                                       {{"note", note}, {"n", commits}},
                                       false,
                                       {}}},
                                {},
                                0});
        ++commits;
    }
    EXPECT_LT(QFileInfo(file + "-wal").size(), qint64(commits) * note.size() / 2)
        << commits << " commits: the log grew as if it never started over";
    EXPECT_EQ(engine.getDocument(kServer, QStringLiteral("restaurants/r1/bills/B-%1").arg((commits - 1) % 20))
                  .data.value("n")
                  .toInt(),
              commits - 1);
}

}  // namespace

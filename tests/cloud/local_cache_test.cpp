// A device's damaged cloud cache is kept aside and rebuilt from the server, never served short.
#include "cloud_fixture.h"

#include "cloud/client/local_store.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>

using namespace cloud;
using namespace cloud_testing;

namespace {

constexpr int kCached = 3000;

QString cacheFile(const QString &folder) {
    return QDir(folder).filePath("cloud_cache.sqlite");
}

// The kept cache files, without their journals.
QStringList keptCopies(const QString &folder) {
    QStringList files = QDir(folder).entryList({"cloud_cache.sqlite.damaged-*"}, QDir::Files);
    files.removeIf([](const QString &f) { return f.endsWith("-wal") || f.endsWith("-shm"); });
    return files;
}

// Many cached documents, then a queued batch: the documents fill the middle of the file.
QString fillCache(const QString &folder) {
    LocalStore store(folder);
    std::vector<RemoteDocument> docs;
    for (int i = 0; i < kCached; ++i)
        docs.push_back(RemoteDocument{QStringLiteral("restaurants/r1/bills/B%1").arg(i),
                                      true,
                                      {{"note", QString(400, QLatin1Char('n'))}, {"total", i}},
                                      1,
                                      {1, 0},
                                      {1, 0}});
    store.saveDocuments(docs);
    Write w;
    w.kind = Write::Kind::Set;
    w.path = "restaurants/r1/cash_sessions/s1";
    w.data = {{"openingFloat", 500.0}};
    store.appendBatch(PendingBatch{store.nextBatchId(), {w}});
    return store.clientId();
}

void overwriteMiddlePages(const QString &file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pages = f.size() / 4096;
    ASSERT_GT(pages, 100);
    for (const double at : {0.3, 0.5}) {
        ASSERT_TRUE(f.seek(qint64(pages * at) * 4096));
        f.write(QByteArray(4096, char(0xA5)));
    }
}

TEST(LocalCache, DamagedCacheIsKeptAsideAndBeginsEmptyWithItsQueuedWrites) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("till");
    const QString clientId = fillCache(folder);
    const QByteArray before = [&] {
        QFile f(cacheFile(folder));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    overwriteMiddlePages(cacheFile(folder));

    LogCapture log;
    LocalStore store(folder);
    EXPECT_TRUE(store.loadDocuments().empty()) << "a damaged cache is never served, in part or whole";
    ASSERT_EQ(keptCopies(folder).size(), 1);
    EXPECT_EQ(QFileInfo(QDir(folder).filePath(keptCopies(folder)[0])).size(), before.size());
    EXPECT_TRUE(log.contains("is damaged")) << log.lines().join('|').toStdString();
    // The queued write and the name the server knows this device by came over.
    EXPECT_EQ(store.clientId(), clientId);
    const auto batches = store.loadBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].writes[0].path, "restaurants/r1/cash_sessions/s1");
    EXPECT_EQ(store.nextBatchId(), batches[0].id + 1);
}

TEST(LocalCache, CacheThatIsNoDatabaseIsKeptAsideAndReplaced) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("till");
    fillCache(folder);
    QFile f(cacheFile(folder));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
    f.close();
    QFile::remove(cacheFile(folder) + "-wal");

    LogCapture log;
    LocalStore store(folder);
    EXPECT_TRUE(store.loadDocuments().empty());
    EXPECT_TRUE(store.loadBatches().empty());
    EXPECT_EQ(keptCopies(folder).size(), 1);
    EXPECT_TRUE(log.contains("they stay in")) << log.lines().join('|').toStdString();
    // The new cache is whole: the next start opens it as it is.
    LocalStore again(folder);
    EXPECT_EQ(again.clientId(), store.clientId());
    EXPECT_EQ(keptCopies(folder).size(), 1);
}

// The device on a damaged cache fills it again from the server and still sends its queued write.
TEST(LocalCache, DeviceOnADamagedCacheReadsFromTheServerAndSendsItsQueue) {
    CloudWorld world(StorageKind::Memory);
    const QString folder = world.folder("till-1");
    {
        Device writer = world.device();
        await(writer.db.doc("restaurants/r1/bills/B1").set({{"total", 10.0}}));
    }
    fillCache(folder);
    overwriteMiddlePages(cacheFile(folder));
    Device till = world.device(folder);
    world.settle();
    ASSERT_TRUE(world.stored("restaurants/r1/cash_sessions/s1"));
    const auto bill = await(till.db.doc("restaurants/r1/bills/B1").get());
    EXPECT_DOUBLE_EQ(bill.get("total").toDouble(), 10.0);
    const auto missing = await(till.db.doc("restaurants/r1/bills/B7").get());
    EXPECT_FALSE(missing.exists()) << "the damaged cache's documents are not served";
}

}  // namespace

// A damaged, emptied or missing server store is refused, or its read fails; never answered short.
#include "server_fixture.h"

#include "cloud/engine/memory_storage.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/server/server_settings.h"
#include "cloud/server/store_guard.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace cloud;
using namespace cloud::engine;
using namespace cloud::server;

namespace {

// The count has to stay a multiple of 500, because fill writes whole batches of that size: 3000
// gives six commits, while 3100 would store 3500 bills and break each comparison with kBills.
constexpr int kBills = 3000;
const QString kBillsPath = QStringLiteral("restaurants/r1/bills");

// The settings come from the server's own command line parser, so options such as --new-store take
// the same way in here as at a real start. The first list entry stands where the program name
// would.
ServerSettings settingsFor(const QTemporaryDir &dir, QStringList more = {}) {
    bool help = false;
    return parseServerSettings(QStringList{"zerbano-cloud", "--data", dir.path()} + more, {}, &help);
}

QString storeFile(const QTemporaryDir &dir) {
    return QDir(dir.path()).filePath("cloud.sqlite");
}

// Bills large enough that the store is many pages, more than SQLite keeps in its cache.
void fill(Storage &storage) {
    // The note gives the file its bulk. At one byte a character, 3000 notes of 400 come to about
    // 1.2 MB, or some 290 pages of 4096 bytes, well past the 100 that overwritePages asks for.
    const QString note(400, QLatin1Char('n'));
    qint64 version = storage.lastVersion();
    for (int start = 0; start < kBills; start += 500) {
        std::vector<StorageWrite> writes;
        for (int i = start; i < start + 500; ++i) {
            const QString path = QStringLiteral("%1/B%2").arg(kBillsPath).arg(i, 5, 10, QLatin1Char('0'));
            const QVariantMap data{{"billNumber", i}, {"note", note}, {"total", 10.5 * i}};
            // The document is stamped with version + 1 before the commit below raises version, so
            // both carry the same number: on a new store the first batch is 1 and the sixth is 6.
            const RemoteDocument d{path, true, data, version + 1, {1, 0}, {1, 0}};
            writes.push_back(StorageWrite{path, d});
        }
        storage.commit(writes, ++version, Timestamp{1, 0}, std::nullopt);
    }
}

// A store in `dir` filled with the bills, then closed.
void fillStoreIn(const QTemporaryDir &dir) {
    // The storage closes when this function returns, so the damage that follows meets a file no
    // connection holds. Opening it also leaves the marker in the folder, by which a later start
    // can tell a lost store from a first one.
    auto storage = openStorage(settingsFor(dir));
    fill(*storage);
}

// The number of bills a scan answers; throws when the read fails.
int scanCount(const Storage &storage) {
    int count = 0;
    storage.scan(ScanRequest{kBillsPath, {}, std::nullopt, false}, [&](const QByteArray &, const RemoteDocument &) {
        ++count;
        return true;
    });
    return count;
}

// Overwrites the whole pages between two shares of the file.
void overwritePages(const QString &file, double from, double to, int every) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pages = f.size() / 4096;
    // With too few pages the damage could be next to nothing: at 100 pages, the range from 0.3 to
    // 0.7 in steps of 40 would hit one page. A failed ASSERT leaves only this helper, not the test
    // that called it.
    ASSERT_GT(pages, 100);
    // The start is included and the end is not. A file of 400 pages with 0.3, 0.7 and 40 loses
    // pages 120, 160, 200 and 240.
    for (qint64 page = qint64(pages * from); page < qint64(pages * to); page += every) {
        ASSERT_TRUE(f.seek(page * 4096));
        f.write(QByteArray(4096, char(0xA5)));
    }
}

// A few pages in the middle.
void overwriteAFewPages(const QString &file) {
    overwritePages(file, 0.3, 0.7, 40);
}

struct DamageCase {
    const char *name;
    std::function<void(const QString &file)> damage;
};

// Emptied and missing files need cases of their own, because SQLite takes a file of length zero
// for a new database and by default creates a missing one. Neither fails by itself, so the refusal
// has to come from the server's own check.
const std::vector<DamageCase> &damages() {
    static const std::vector<DamageCase> cases = {
        {"pages overwritten", overwriteAFewPages},
        {"file emptied", [](const QString &file) { QFile(file).resize(0); }},
        {"file missing",
         [](const QString &file) {
             // The write-ahead log and shared-memory files go too, so nothing of the database is
             // left beside the marker.
             QFile::remove(file);
             QFile::remove(file + "-wal");
             QFile::remove(file + "-shm");
         }},
        {"file replaced by other bytes",
         [](const QString &file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(8192, 'x'));
         }},
    };
    return cases;
}

TEST(StoreDamage, DamagedEmptiedOrMissingStoreIsRefusedAtStart) {
    for (const auto &c : damages()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        fillStoreIn(dir);
        c.damage(storeFile(dir));
        // Reaching ADD_FAILURE means the open went through; the scan then puts into the message
        // how many bills would have been served.
        try {
            auto storage = openStorage(settingsFor(dir));
            ADD_FAILURE() << "served with " << scanCount(*storage) << " of " << kBills << " bills";
        } catch (const StoreRefused &e) {
            EXPECT_TRUE(e.message().contains(storeFile(dir)) || e.message().contains(dir.path()))
                << e.message().toStdString();
        }
        // Refusing changed nothing: the next start refuses again.
        EXPECT_THROW(openStorage(settingsFor(dir)), StoreRefused);
    }
}

TEST(StoreDamage, AnIndexThatNoLongerAgreesWithItsRowsIsRefusedAtTheServersStart) {
    QTemporaryDir dir;
    fillStoreIn(dir);
    {
        // Every page stays well formed, so SQLite's quick check passes; the index's entries no
        // longer match what its definition says of the rows.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
        db.setDatabaseName(storeFile(dir));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA writable_schema=ON"));
        // Only the text of the definition changes. The index itself is not rebuilt, so its entries
        // still hold the columns and order of the old definition.
        ASSERT_TRUE(q.exec("UPDATE sqlite_schema SET sql = 'CREATE INDEX documents_by_parent ON documents(collection_id, "
                           "path)' WHERE name = 'documents_by_parent'"));
        q.finish();
        db.close();
    }
    // The connection may be removed only once the database handle and the query are gone, which
    // the inner block sees to; Qt warns about a connection still in use otherwise.
    QSqlDatabase::removeDatabase("damage");
    // This expectation gives the next one its meaning: as the quick check accepts the file, the
    // refusal by openStorage must come from a deeper check.
    EXPECT_NO_THROW(SqliteStorage(storeFile(dir), IntegrityCheck::Quick)) << "the quick check misses it";
    EXPECT_THROW(openStorage(settingsFor(dir)), StoreRefused);
}

// Runs statements on the store file as another program would, behind the server's back.
void tamper(const QString &file, const std::function<void(QSqlDatabase &)> &change) {
    {
        // The fixed connection name can serve again in the same test because it is removed at the
        // end of every completed call.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tamper");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        change(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("tamper");
}

// The path must be built just as fill builds it, with five digits: 7 gives
// restaurants/r1/bills/B00007. Otherwise the statements below would match no row.
QString billPath(int i) {
    return QStringLiteral("%1/B%2").arg(kBillsPath).arg(i, 5, 10, QLatin1Char('0'));
}

TEST(StoreDamage, ADocumentChangedBehindTheServersBackIsRefusedNotServed) {
    QTemporaryDir dir;
    fillStoreIn(dir);
    // One byte of one bill's stored data flipped: every page stays well formed, so the full
    // integrity check passes.
    tamper(storeFile(dir), [](QSqlDatabase &db) {
        QSqlQuery read(db);
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT data FROM documents WHERE path = '%1'").arg(billPath(7))));
        ASSERT_TRUE(read.next());
        QByteArray data = read.value(0).toByteArray();
        read.finish();
        // One bit of the middle byte is turned and the length stays the same. As the row is
        // written back through an ordinary UPDATE, SQLite sees nothing wrong, and only the seal
        // can tell.
        data[data.size() / 2] = char(data[data.size() / 2] ^ 0x01);
        QSqlQuery write(db);
        write.prepare("UPDATE documents SET data = ? WHERE path = ?");
        write.addBindValue(data);
        write.addBindValue(billPath(7));
        ASSERT_TRUE(write.exec());
    });
    // The open is expected to succeed here: the mismatch shows when the document is read, not at
    // the start.
    auto storage = openStorage(settingsFor(dir));
    LogCapture log;
    EXPECT_TRUE(storage->get(billPath(8)).has_value()) << "the other bills are served";
    try {
        storage->get(billPath(7));
        ADD_FAILURE() << "the changed bill was served";
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), ErrorCode::Internal);
    }
    EXPECT_THROW(scanCount(*storage), Error) << "a query never answers around it";
    EXPECT_TRUE(log.contains(QStringLiteral("[cloud] stored document %1 does not match its seal: refused").arg(billPath(7))));
}

TEST(StoreDamage, AStoreFromBeforeSealsOpensAndSealsWhatItWritesNext) {
    QTemporaryDir dir;
    fillStoreIn(dir);
    tamper(storeFile(dir), [](QSqlDatabase &db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("ALTER TABLE documents DROP COLUMN seal")) << q.lastError().text().toStdString();
    });
    auto storage = openStorage(settingsFor(dir));
    EXPECT_EQ(scanCount(*storage), kBills);
    // After the six batches of fill the last version is 6, so the document and its commit both
    // take 7.
    const RemoteDocument d{billPath(1), true, {{"billNumber", 1}}, storage->lastVersion() + 1, {2, 0}, {2, 0}};
    storage->commit({StorageWrite{d.path, d}}, storage->lastVersion() + 1, Timestamp{2, 0}, std::nullopt);
    tamper(storeFile(dir), [](QSqlDatabase &db) {
        QSqlQuery q(db);
        // The query also shows that opening the store put the dropped column back, since it would
        // fail without it. The store is still open during this second look.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT seal IS NOT NULL FROM documents WHERE path = '%1'").arg(billPath(1))));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).toBool());
    });
}

TEST(StoreDamage, PagesDamagedUnderARunningServerFailTheReadInsteadOfAnsweringShort) {
    QTemporaryDir dir;
    fillStoreIn(dir);
    // The store is opened while still whole, so the check at the start passes and the damage can
    // be met only by a later read.
    auto storage = openStorage(settingsFor(dir));
    // Most pages after the tables' roots, so the scan meets some that SQLite has not cached.
    overwritePages(storeFile(dir), 0.2, 0.95, 1);
    LogCapture log;
    try {
        const int count = scanCount(*storage);
        ADD_FAILURE() << "answered " << count << " of " << kBills << " bills";
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), ErrorCode::Internal);
        EXPECT_TRUE(log.contains("[cloud] storage read broke off")) << log.lines().join('|').toStdString();
    }
}

TEST(StoreDamage, NewStoreOptionBeginsAnewAndKeepsTheEmptiedFile) {
    QTemporaryDir dir;
    fillStoreIn(dir);
    QFile(storeFile(dir)).resize(0);
    EXPECT_THROW(openStorage(settingsFor(dir)), StoreRefused);
    {
        auto storage = openStorage(settingsFor(dir, {"--new-store"}));
        EXPECT_EQ(scanCount(*storage), 0);
        EXPECT_EQ(storage->lastVersion(), 0);
    }
    const QStringList kept = QDir(dir.path()).entryList({"cloud.sqlite.set-aside-*"});
    // The pattern ends at the seconds, so a companion file with a further suffix does not count;
    // the emptied database file itself must have been kept.
    EXPECT_FALSE(kept.filter(QRegularExpression("set-aside-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d$")).isEmpty())
        << kept.join(' ').toStdString();
    // The new store is the store from now on.
    auto again = openStorage(settingsFor(dir));
    EXPECT_EQ(scanCount(*again), 0);
}

TEST(StoreDamage, FirstStartCreatesTheStoreAndRecordsIt) {
    QTemporaryDir dir;
    {
        auto storage = openStorage(settingsFor(dir));
        EXPECT_EQ(storage->lastVersion(), 0);
    }
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(kStoreMarker)));
    // The marker now exists while the store holds no commit, which must not be mistaken for a
    // store that lost its data.
    auto reopened = openStorage(settingsFor(dir));  // a store that never took a write opens again
    fill(*reopened);
    EXPECT_EQ(scanCount(*reopened), kBills);
}

// A store that is not a file (PostgreSQL) is refused when it holds no commit where the data
// folder saw some.
TEST(StoreDamage, StoreWithoutItsCommitsIsRefusedByTheMarker) {
    QTemporaryDir dir;
    const StorePlace place{dir.path(), QString(), false};
    openGuarded(place, [] {
        auto s = std::make_unique<MemoryStorage>();
        // The commit carries no documents, only version 7. Each MemoryStorage starts empty, so the
        // second open presents a store without the commit the folder has seen.
        s->commit({}, 7, Timestamp{1, 0}, std::nullopt);
        return s;
    });
    EXPECT_THROW(openGuarded(place, [] { return std::make_unique<MemoryStorage>(); }), StoreRefused);
    StorePlace anew = place;
    anew.newStore = true;
    EXPECT_NO_THROW(openGuarded(anew, [] { return std::make_unique<MemoryStorage>(); }));
}

#ifdef ZERBANO_CLOUD_EXECUTABLE
TEST(StoreDamage, ServerRefusesAnEmptiedStoreWithItsExitCode) {
    QTemporaryDir dir;
    fillStoreIn(dir);
    QFile(storeFile(dir)).resize(0);
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(ZERBANO_CLOUD_EXECUTABLE, {"--listen", "127.0.0.1:0", "--data", dir.path()});
    // A server that wrongly went on serving would never exit, so the wait ends after 20 seconds
    // and fails the test.
    ASSERT_TRUE(server.waitForFinished(20000));
    const QString output = QString::fromUtf8(server.readAll());
    EXPECT_EQ(server.exitCode(), kStoreRefusedExitCode) << output.toStdString();
    EXPECT_TRUE(output.contains("refusing to serve the store")) << output.toStdString();
    EXPECT_EQ(QFileInfo(storeFile(dir)).size(), 0) << "the refused file is left as it was";
}
#endif

}  // namespace

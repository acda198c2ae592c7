#include "cloud/engine/wal_checkpointer.h"

#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>

namespace cloud::engine {

namespace {

// A fifth of a second of commits is a few hundred log pages at most.
constexpr auto kEvery = std::chrono::milliseconds(200);

}  // namespace

WalCheckpointer::WalCheckpointer(QString filePath, qint64 restartAboveFrames)
    : filePath_(std::move(filePath)), restartAboveFrames_(restartAboveFrames), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

void WalCheckpointer::run() {
    const QString name = QStringLiteral("cloud-checkpoint-") + ids::newUuid();
    {
        // The connection belongs to this thread: it is opened, used and closed here.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath_);
        if (db.open()) {
            QSqlQuery q(db);
            // Same durability as the writer: the file is synced before the log is reused.
            q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
            std::unique_lock hold(mutex_);
            while (!stop_.wait_for(hold, kEvery, [&] { return stopping_; })) {
                if (restartWanted()) continue;  // the writer copies the rest
                hold.unlock();
                // PASSIVE: copies what no reader needs, never waits for the writer nor holds it.
                if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
                    logLine(QStringLiteral("[cloud] checkpoint of %1 failed: %2").arg(filePath_, q.lastError().text()));
                else if (q.next() && q.value(1).toLongLong() > restartAboveFrames_)  // busy, log, copied
                    restartWanted_.store(true, std::memory_order_release);
                q.finish();
                hold.lock();
            }
        } else {
            logLine(
                QStringLiteral("[cloud] checkpoints of %1 could not start: %2").arg(filePath_, db.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace cloud::engine

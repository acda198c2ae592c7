#pragma once

#include "cloud/model/protocol.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <map>
#include <vector>

namespace cloud {

// A queued batch of writes, numbered in the order this client made them.
struct PendingBatch {
    qint64 id = 0;
    std::vector<Write> writes;
};

// The client's own SQLite file ("cloud_cache.sqlite" in its data folder): the documents it has read or followed, and the writes the server has not yet
// taken. A queued batch is on disk before append returns. Failures throw cloud::Error. A
// damaged file is kept beside ("cloud_cache.sqlite.damaged-<local time>") and the cache begins
// empty, to be filled from the server; its queued writes come over when they read whole.
class LocalStore {
public:
    explicit LocalStore(const QString &dataFolder);
    ~LocalStore();
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    // Stable for the data folder: the server knows this client's batches by it.
    const QString &clientId() const { return clientId_; }
    std::vector<RemoteDocument> loadDocuments();
    std::vector<PendingBatch> loadBatches();
    // The next batch number: above every number this folder ever used.
    qint64 nextBatchId();

    void saveDocuments(const std::vector<RemoteDocument> &docs);
    void appendBatch(const PendingBatch &batch);
    void removeBatch(qint64 id);

private:
    void open(const QString &file);
    void close();
    void carryOver(const QString &keptFile);
    void run(const QString &sql, const QVariantList &binds = {});
    // `sql` prepared once: a device saves what it hears many times a second.
    QSqlQuery &prepared(const QString &sql);
    void begin();
    void commit();
    void rollback() noexcept;  // logs a failure: it runs while another is thrown

    QString connectionName_;
    QSqlDatabase db_;
    std::map<QString, QSqlQuery> prepared_;  // cleared before the database closes
    QString clientId_;
};

}  // namespace cloud

#pragma once

#include "cloud/engine/storage.h"

#include <QHash>

#include <map>
#include <set>

namespace cloud::engine {

// Documents and their field indexes in memory (tests, and a server without a database file).
class MemoryStorage final : public Storage {
public:
    std::optional<RemoteDocument> get(const QString &path) const override;
    void scan(const ScanRequest &request, const ScanVisitor &visit) const override;
    using Storage::commit;
    void commit(const std::vector<StorageWrite> &writes, const RootVersions &versions, Timestamp commitTime,
                const std::optional<AppliedBatch> &batch) override;
    qint64 lastVersion(const QString &root) const override { return roots_.value(root); }
    qint64 lastVersion() const override { return version_; }
    Timestamp lastCommitTime() const override { return lastCommitTime_; }
    std::optional<AppliedBatch> lastBatch(const QString &clientId) const override;

private:
    using IndexSet = std::set<std::pair<QByteArray, QByteArray>>;  // (key, path in UTF-8)
    struct Collection {
        std::map<QByteArray, QString> paths;  // path in UTF-8 -> path
        std::map<QString, IndexSet> index;    // field -> entries
    };

    void remove(const QString &path);
    void put(const RemoteDocument &doc);

    std::map<QString, RemoteDocument> docs_;
    QHash<QString, Collection> collections_;
    QHash<QString, std::map<QByteArray, QString>> groups_;  // collection id -> paths
    QHash<QString, AppliedBatch> batches_;
    QHash<QString, qint64> roots_;  // root document -> its last version
    qint64 version_ = 0;            // the newest of them
    Timestamp lastCommitTime_;
};

}  // namespace cloud::engine

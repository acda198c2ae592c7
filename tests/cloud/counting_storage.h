#pragma once

#include "cloud/engine/memory_storage.h"

#include <QStringList>

namespace cloud_testing {

// Counts the documents a scan hands out, and names the documents read one by one (built whole);
// counts the writes committed with what prepare() made of them.
class CountingStorage final : public cloud::engine::Storage {
public:
    std::shared_ptr<const cloud::engine::PreparedWrite> prepare(const cloud::engine::StorageWrite &) const override {
        return std::make_shared<cloud::engine::PreparedWrite>();
    }
    std::optional<cloud::RemoteDocument> get(const QString &path) const override {
        got << path;
        return inner.get(path);
    }
    // A version is looked up without building the document: not counted as a read.
    std::optional<qint64> versionOf(const QString &path) const override { return inner.versionOf(path); }
    void scan(const cloud::engine::ScanRequest &request, const cloud::engine::ScanVisitor &visit) const override {
        inner.scan(request, [&](const QByteArray &key, const cloud::RemoteDocument &doc) {
            ++visited;
            return visit(key, doc);
        });
    }
    using cloud::engine::Storage::commit;
    void commit(const std::vector<cloud::engine::StorageWrite> &writes, const cloud::engine::RootVersions &versions,
                cloud::Timestamp time, const std::optional<cloud::engine::AppliedBatch> &batch) override {
        for (const auto &w : writes) preparedWrites += w.prepared ? 1 : 0;
        inner.commit(writes, versions, time, batch);
    }
    qint64 lastVersion(const QString &root) const override { return inner.lastVersion(root); }
    qint64 lastVersion() const override { return inner.lastVersion(); }
    cloud::Timestamp lastCommitTime() const override { return inner.lastCommitTime(); }
    std::optional<cloud::engine::AppliedBatch> lastBatch(const QString &id) const override { return inner.lastBatch(id); }

    cloud::engine::MemoryStorage inner;
    mutable int visited = 0;
    mutable QStringList got;
    int preparedWrites = 0;
};

}  // namespace cloud_testing

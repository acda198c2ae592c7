#pragma once

#include "cloud/engine/engine.h"
#include "cloud/storage/storage_rules.h"
#include "cloud/storage/upload_limits.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace cloud::storage {

// A stored file as its owner sees it: the download link works without signing in because
// it carries the object's own random token, which changes with every upload.
struct StoredObject {
    QString path;
    QString contentType;
    qint64 size = 0;
    qint64 updatedAtMs = 0;
    QString downloadUrl;
    FileMetadata metadata;
};

struct Download {
    QByteArray bytes;
    QString contentType;
};

// Files of the cloud: the bytes in a folder (one file per upload under a random name) and
// a record per object ("_system/storage/objects/<encoded path>") with its type, size and
// download token. Calls check the caller against the rules by path and throw cloud::Error.
// A restaurant's files together take at most the quota: what each restaurant's files take is
// kept beside them ("_system/storage/usage/<restaurant>"), changed in the step that stores or
// removes a record.
class ObjectStore {
public:
    static constexpr qint64 kDefaultQuotaBytes = qint64(2) * 1024 * 1024 * 1024;
    static inline const QString kStorageFull = QStringLiteral("Storage is full. Ask the owner.");

    // `publicBaseUrl` starts every download link ("http://127.0.0.1:8765").
    ObjectStore(engine::Engine &engine, QString folder, QString publicBaseUrl, qint64 quotaBytes = kDefaultQuotaBytes);

    // Stores or replaces the object at `path`, with its custom metadata (checked as checkMetadata says).
    // Fails with resource-exhausted ("Storage is full. Ask the owner.") when the restaurant's
    // files would take more than its quota.
    StoredObject put(const Caller &caller, const QString &path, const QString &contentType, const QByteArray &bytes,
                     const FileMetadata &metadata = {});
    // What the files of the restaurant take, in bytes.
    qint64 usedBy(const QString &restaurant);
    // Fails with not-found when there is no object.
    void remove(const Caller &caller, const QString &path);
    StoredObject describe(const Caller &caller, const QString &path) const;
    // The object when `token` is its download token; none otherwise (no sign-in needed).
    std::optional<Download> download(const QString &path, const QString &token) const;
    // Removes the object at `path` when there is one (the server's own clean-up); true when removed.
    bool drop(const QString &path);
    // Removes every object whose path starts with `prefix` (the server's own clean-up).
    int removeUnder(const QString &prefix);

    // "<base>/storage/o/<path, percent-encoded>?token=<token>".
    QString downloadUrl(const QString &path, const QString &token) const;
    // The object path of a download request path ("/storage/o/<encoded>"), or none.
    static std::optional<QString> pathOfDownload(const QString &requestPath);

private:
    void require(const Caller &caller, const QString &path, StorageAccess access) const;
    std::optional<RemoteDocument> record(const QString &path) const;
    StoredObject objectOf(const QVariantMap &data) const;
    void dropBlob(const QString &blob) const;
    // Deletes a record, taking its size off what its restaurant's files take.
    void removeRecord(const RemoteDocument &current);
    // The usage record of the restaurant as stored, made from its files' records the first time.
    RemoteDocument usage(const QString &restaurant);

    engine::Engine &engine_;
    QString folder_;
    QString baseUrl_;
    qint64 quotaBytes_;
};

}  // namespace cloud::storage

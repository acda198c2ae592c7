#include "cloud/storage/object_store.h"

#include "cloud/auth/server_docs.h"
#include "cloud/auth/token_signer.h"
#include "cloud/storage/upload_limits.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>

namespace cloud::storage {

namespace {

const QString kRecords = QStringLiteral("_system/storage/objects");
const QString kDownloadPrefix = QStringLiteral("/storage/o/");

QString recordPath(const QString &path) {
    return kRecords + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QString randomToken() {
    QByteArray raw(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
    return QString::fromLatin1(raw.toHex());
}

}  // namespace

ObjectStore::ObjectStore(engine::Engine &engine, QString folder, QString publicBaseUrl)
    : engine_(engine), folder_(std::move(folder)), baseUrl_(std::move(publicBaseUrl)) {
    while (baseUrl_.endsWith(QLatin1Char('/'))) baseUrl_.chop(1);
    QDir().mkpath(folder_);
}

void ObjectStore::require(const Caller &caller, const QString &path, StorageAccess access) const {
    if (auto refusal = checkStorageAccess(caller, path, access)) throw *refusal;
}

std::optional<RemoteDocument> ObjectStore::record(const QString &path) const {
    return server_docs::get(engine_, recordPath(path));
}

QString ObjectStore::downloadUrl(const QString &path, const QString &token) const {
    return baseUrl_ + kDownloadPrefix + QString::fromLatin1(QUrl::toPercentEncoding(path)) + QStringLiteral("?token=") +
           token;
}

std::optional<QString> ObjectStore::pathOfDownload(const QString &requestPath) {
    if (!requestPath.startsWith(kDownloadPrefix)) return std::nullopt;
    const QString encoded = requestPath.mid(kDownloadPrefix.size());
    if (encoded.isEmpty()) return std::nullopt;
    return QUrl::fromPercentEncoding(encoded.toLatin1());
}

StoredObject ObjectStore::objectOf(const QVariantMap &d) const {
    const QString path = d.value(QStringLiteral("path")).toString();
    FileMetadata metadata;
    const QVariantMap stored = d.value(QStringLiteral("metadata")).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) metadata.insert(it.key(), it.value().toString());
    return StoredObject{path,
                        d.value(QStringLiteral("contentType")).toString(),
                        d.value(QStringLiteral("size")).toLongLong(),
                        d.value(QStringLiteral("updatedAtMs")).toLongLong(),
                        downloadUrl(path, d.value(QStringLiteral("token")).toString()),
                        metadata};
}

void ObjectStore::dropBlob(const QString &blob) const {
    if (!blob.isEmpty() && !blob.contains(QLatin1Char('/'))) QFile::remove(QDir(folder_).filePath(blob));
}

StoredObject ObjectStore::put(const Caller &caller, const QString &path, const QString &contentType,
                              const QByteArray &bytes, const FileMetadata &metadata) {
    require(caller, path, StorageAccess::Write);
    checkUpload(path, contentType, bytes);
    checkMetadata(metadata);
    QVariantMap storedMetadata;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) storedMetadata.insert(it.key(), it.value());
    const QString blob = ids::newUuid();
    QSaveFile file(QDir(folder_).filePath(blob));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(ErrorCode::Internal, QStringLiteral("the file could not be stored"));
    const auto before = record(path);
    const QVariantMap data{{QStringLiteral("path"), path},
                           {QStringLiteral("contentType"), normalisedContentType(contentType)},
                           {QStringLiteral("size"), qint64(bytes.size())},
                           {QStringLiteral("token"), randomToken()},
                           {QStringLiteral("blob"), blob},
                           {QStringLiteral("updatedAtMs"), qint64(Clock::instance().nowMicros() / 1000)},
                           {QStringLiteral("metadata"), storedMetadata}};
    try {
        server_docs::commit(engine_, {server_docs::setWrite(recordPath(path), data)});
    } catch (...) {
        dropBlob(blob);
        throw;
    }
    if (before) dropBlob(before->data.value(QStringLiteral("blob")).toString());
    return objectOf(data);
}

void ObjectStore::remove(const Caller &caller, const QString &path) {
    require(caller, path, StorageAccess::Write);
    const auto current = record(path);
    if (!current) throw Error(ErrorCode::NotFound, QStringLiteral("no file at %1").arg(path));
    server_docs::commit(engine_, {server_docs::deleteWrite(current->path)});
    dropBlob(current->data.value(QStringLiteral("blob")).toString());
}

StoredObject ObjectStore::describe(const Caller &caller, const QString &path) const {
    require(caller, path, StorageAccess::Read);
    const auto current = record(path);
    if (!current) throw Error(ErrorCode::NotFound, QStringLiteral("no file at %1").arg(path));
    return objectOf(current->data);
}

std::optional<Download> ObjectStore::download(const QString &path, const QString &token) const {
    try {
        checkObjectPath(path);
    } catch (const Error &) {
        return std::nullopt;
    }
    const auto current = record(path);
    if (!current || token.isEmpty()) return std::nullopt;
    const QByteArray expected = current->data.value(QStringLiteral("token")).toString().toLatin1();
    if (!auth::constantTimeEquals(expected, token.toLatin1())) return std::nullopt;
    QFile file(QDir(folder_).filePath(current->data.value(QStringLiteral("blob")).toString()));
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("[Storage] the bytes of %1 are missing").arg(path));
        return std::nullopt;
    }
    return Download{file.readAll(), current->data.value(QStringLiteral("contentType")).toString()};
}

bool ObjectStore::drop(const QString &path) {
    const auto current = record(path);
    if (!current) return false;
    server_docs::commit(engine_, {server_docs::deleteWrite(current->path)});
    dropBlob(current->data.value(QStringLiteral("blob")).toString());
    return true;
}

int ObjectStore::removeUnder(const QString &prefix) {
    auto q = server_docs::collectionQuery(kRecords);
    q.filters.push_back({FieldPath::parse(QStringLiteral("path")), Op::GreaterOrEqual, prefix});
    q.filters.push_back({FieldPath::parse(QStringLiteral("path")), Op::Less, prefix + QChar(0xffff)});
    const auto records = server_docs::query(engine_, q);
    std::vector<Write> writes;
    for (const auto &r : records) writes.push_back(server_docs::deleteWrite(r.path));
    if (!writes.empty()) server_docs::commit(engine_, std::move(writes));
    for (const auto &r : records) dropBlob(r.data.value(QStringLiteral("blob")).toString());
    return int(records.size());
}

}  // namespace cloud::storage

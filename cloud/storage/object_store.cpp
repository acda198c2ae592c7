/*
 * Keeps the bytes of uploaded files as blobs in a folder, with a record per object in the document
 * engine naming its current blob. An upload is checked, written to a fresh blob, and made current
 * by one commit of record and usage; the blob it replaces goes after that. Removal also commits
 * first and deletes the blob last, so stopping in between leaves an unreferenced blob, not a
 * record without bytes. Uploads, removals and usedBy share one usage document per restaurant and
 * reach it through usage(), which makes it when absent.
 */
#include "cloud/storage/object_store.h"

#include "cloud/auth/server_docs.h"
#include "cloud/auth/token_signer.h"
#include "cloud/storage/upload_limits.h"
#include "cloud/value/field_value.h"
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
    // Encoding turns each slash into %2F, so a whole object path becomes one document name:
    // "restaurants/r1/logo.png" is kept under "restaurants%2Fr1%2Flogo.png".
    return kRecords + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

const QString kUsage = QStringLiteral("_system/storage/usage");

// The restaurant whose quota a path counts against; "" for the maker's shared files.
QString restaurantOf(const QString &path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    // "restaurants/r1/logo.png" gives "r1". "restaurants/r1" has too few segments and gives "", as
    // does "app_config/a.png"; put and removeRecord then leave usage alone.
    return segments.size() >= 3 && segments[0] == QLatin1String("restaurants") ? segments[1] : QString();
}

QString usagePath(const QString &restaurant) {
    return kUsage + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(restaurant));
}

// The records of every object whose path starts with `prefix`.
QuerySpec recordsUnder(const QString &prefix) {
    auto q = server_docs::collectionQuery(kRecords);
    q.filters.push_back({FieldPath::parse(QStringLiteral("path")), Op::GreaterOrEqual, prefix});
    // U+FFFF is the highest UTF-16 unit, so the two bounds turn "starts with" into a range. For
    // "restaurants/r1/" it takes in "restaurants/r1/logo.png" but not "restaurants/r10/a.png";
    // without the closing slash it would take in both.
    q.filters.push_back({FieldPath::parse(QStringLiteral("path")), Op::Less, prefix + QChar(0xffff)});
    return q;
}

QString randomToken() {
    QByteArray raw(24, Qt::Uninitialized);
    // The system generator fills whole 32-bit words: 24 bytes are 6 words and become 48 hex
    // digits. A length that is no multiple of 4 would leave its last bytes uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
    return QString::fromLatin1(raw.toHex());
}

}  // namespace

// Trailing slashes come off the base address because kDownloadPrefix begins with one, and a link
// would otherwise hold a double slash.
ObjectStore::ObjectStore(engine::Engine &engine, QString folder, QString publicBaseUrl, qint64 quotaBytes)
    : engine_(engine), folder_(std::move(folder)), baseUrl_(std::move(publicBaseUrl)), quotaBytes_(quotaBytes) {
    while (baseUrl_.endsWith(QLatin1Char('/'))) baseUrl_.chop(1);
    QDir().mkpath(folder_);
}

void ObjectStore::require(const Caller &caller, const QString &path, StorageAccess access) const {
    // The access check returns its refusal as a value; here it becomes an exception. It covers the
    // form of the path too, so put, remove and describe need no checkObjectPath of their own.
    if (auto refusal = checkStorageAccess(caller, path, access)) throw *refusal;
}

std::optional<RemoteDocument> ObjectStore::record(const QString &path) const {
    return server_docs::get(engine_, recordPath(path));
}

// The token goes in unencoded, which suits the hex digits randomToken makes.
QString ObjectStore::downloadUrl(const QString &path, const QString &token) const {
    return baseUrl_ + kDownloadPrefix + QString::fromLatin1(QUrl::toPercentEncoding(path)) + QStringLiteral("?token=") +
           token;
}

// Undoes the path part of downloadUrl; it expects a request path without its query and still
// percent-encoded. The decoded path is not validated here: download() does that.
std::optional<QString> ObjectStore::pathOfDownload(const QString &requestPath) {
    if (!requestPath.startsWith(kDownloadPrefix)) return std::nullopt;
    const QString encoded = requestPath.mid(kDownloadPrefix.size());
    if (encoded.isEmpty()) return std::nullopt;
    return QUrl::fromPercentEncoding(encoded.toLatin1());
}

// Serves both the map put has just written and one read back from the engine. The link is built
// from the present base address rather than stored, so it follows a change of that address.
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
    // A record without a blob name gives an empty string, which is skipped; a name with a slash is
    // refused, which keeps the removal to entries of the folder itself.
    if (!blob.isEmpty() && !blob.contains(QLatin1Char('/'))) QFile::remove(QDir(folder_).filePath(blob));
}

StoredObject ObjectStore::put(const Caller &caller, const QString &path, const QString &contentType,
                              const QByteArray &bytes, const FileMetadata &metadata) {
    // Access, content and metadata are all checked before the first byte reaches the folder.
    require(caller, path, StorageAccess::Write);
    checkUpload(path, contentType, bytes);
    checkMetadata(metadata);
    QVariantMap storedMetadata;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) storedMetadata.insert(it.key(), it.value());
    // A new name per upload leaves the current blob untouched, so the old version can still be
    // downloaded until the commit below.
    const QString blob = ids::newUuid();
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half-written blob under the final name.
    QSaveFile file(QDir(folder_).filePath(blob));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(ErrorCode::Internal, QStringLiteral("the file could not be stored"));
    // Built once, outside the retry loop, so each attempt stores the same token and blob name.
    const QVariantMap data{{QStringLiteral("path"), path},
                           {QStringLiteral("contentType"), normalisedContentType(contentType)},
                           {QStringLiteral("size"), qint64(bytes.size())},
                           {QStringLiteral("token"), randomToken()},
                           {QStringLiteral("blob"), blob},
                           {QStringLiteral("updatedAtMs"), qint64(Clock::instance().nowMicros() / 1000)},
                           {QStringLiteral("metadata"), storedMetadata}};
    const QString restaurant = restaurantOf(path);
    std::optional<RemoteDocument> before;
    try {
        // The record and what the restaurant's files take change in one step, taken only when
        // neither changed since they were read: two uploads at once never pass the quota together.
        for (int attempt = 0;; ++attempt) {
            before = record(path);
            // A replacement holds only against the version just read, and a first upload only
            // while there is still no record; otherwise the commit fails and the loop reads again.
            std::vector<Write> writes{server_docs::setWrite(
                recordPath(path), data, before ? Precondition::atVersion(before->version) : Precondition::missing())};
            if (!restaurant.isEmpty()) {
                const RemoteDocument used = usage(restaurant);
                const qint64 replaced = before ? before->data.value(QStringLiteral("size")).toLongLong() : 0;
                // With 100 bytes used, replacing a 30-byte file by one of 50 gives 100 - 30 + 50 =
                // 120.
                const qint64 after = used.data.value(QStringLiteral("bytes")).toLongLong() - replaced + bytes.size();
                // An upload no larger than the file it replaces passes even over the quota. With a
                // quota of 100 and 120 used, replacing 30 bytes by 20 leaves 110 and is let
                // through, so a full restaurant can still shrink its files.
                if (after > quotaBytes_ && bytes.size() > replaced) {
                    logLine(QStringLiteral("[Storage] %1 is full: %2 of %3 bytes").arg(restaurant).arg(after).arg(quotaBytes_));
                    throw Error(ErrorCode::ResourceExhausted, kStorageFull);
                }
                // The version makes uploads of different files of one restaurant collide too,
                // since each rewrites the same total.
                writes.push_back(server_docs::setWrite(used.path, {{QStringLiteral("bytes"), after}},
                                                       Precondition::atVersion(used.version)));
            }
            try {
                server_docs::commit(engine_, std::move(writes));
                break;
            } catch (const Error &e) {
                const bool raced = e.code() == ErrorCode::FailedPrecondition || e.code() == ErrorCode::AlreadyExists;
                // Only lost races are tried again, up to 17 attempts in all; other errors leave at
                // once through the outer handler.
                if (!raced || attempt >= 16) throw;
            }
        }
    } catch (...) {
        // No record names the new blob at this point, whether the quota, the engine or the last
        // retry failed, so nothing else would remove it.
        dropBlob(blob);
        throw;
    }
    if (before) dropBlob(before->data.value(QStringLiteral("blob")).toString());
    return objectOf(data);
}

// Not const because usage() may have to write the document on first use.
qint64 ObjectStore::usedBy(const QString &restaurant) {
    return usage(restaurant).data.value(QStringLiteral("bytes")).toLongLong();
}

RemoteDocument ObjectStore::usage(const QString &restaurant) {
    const QString path = usagePath(restaurant);
    // A pass that finds nothing counts and writes; the next pass reads the result back, so the
    // returned document carries the stored version that put needs for its precondition.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (auto known = server_docs::get(engine_, path)) return *known;
        // Files stored before their restaurant was counted: counted once, from their records.
        qint64 bytes = 0;
        for (const auto &r : server_docs::query(engine_, recordsUnder(QStringLiteral("restaurants/%1/").arg(restaurant))))
            bytes += r.data.value(QStringLiteral("size")).toLongLong();
        try {
            // Written only while still missing, so a total that another call has stored and
            // perhaps changed since is not overwritten by this count.
            server_docs::commit(engine_, {server_docs::setWrite(path, {{QStringLiteral("bytes"), bytes}}, Precondition::missing())});
        } catch (const Error &e) {
            if (e.code() != ErrorCode::AlreadyExists) throw;  // counted meanwhile: read again
        }
    }
    // Reads what the fourth pass may have written, as the loop ends without looking again.
    if (auto known = server_docs::get(engine_, path)) return *known;
    throw Error(ErrorCode::Aborted, QStringLiteral("the storage of %1 could not be counted").arg(restaurant));
}

void ObjectStore::removeRecord(const RemoteDocument &current) {
    std::vector<Write> writes{server_docs::deleteWrite(current.path)};
    const QString restaurant = restaurantOf(current.data.value(QStringLiteral("path")).toString());
    if (!restaurant.isEmpty()) {
        // The count must include the file being removed. With files of 30 and 50 bytes it stores
        // 80, and taking off 30 leaves 50; counted after the deletion, the 30 would come off
        // twice.
        usage(restaurant);  // counted before the size is taken off
        writes.push_back(server_docs::mergeWrite(
            usagePath(restaurant),
            {{QStringLiteral("bytes"), FieldValue::increment(-current.data.value(QStringLiteral("size")).toLongLong())}}));
    }
    server_docs::commit(engine_, std::move(writes));
}

void ObjectStore::remove(const Caller &caller, const QString &path) {
    require(caller, path, StorageAccess::Write);
    const auto current = record(path);
    if (!current) throw Error(ErrorCode::NotFound, QStringLiteral("no file at %1").arg(path));
    removeRecord(*current);
    dropBlob(current->data.value(QStringLiteral("blob")).toString());
}

StoredObject ObjectStore::describe(const Caller &caller, const QString &path) const {
    require(caller, path, StorageAccess::Read);
    const auto current = record(path);
    if (!current) throw Error(ErrorCode::NotFound, QStringLiteral("no file at %1").arg(path));
    return objectOf(current->data);
}

// Each failure gives the same empty result, so a caller cannot tell a wrong token from a path that
// holds nothing.
std::optional<Download> ObjectStore::download(const QString &path, const QString &token) const {
    try {
        // No access rules run here, so the form of the path is checked directly.
        checkObjectPath(path);
    } catch (const Error &) {
        return std::nullopt;
    }
    const auto current = record(path);
    // An empty token is turned away before the comparison, since it would equal the token of a
    // record that has none.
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
    removeRecord(*current);
    dropBlob(current->data.value(QStringLiteral("blob")).toString());
    return true;
}

// The prefix is plain text, not a folder: "restaurants/r1" also matches "restaurants/r10/a.png",
// so end it with a slash to stay within one. Each object is its own commit, so an error midway
// leaves the earlier ones removed.
int ObjectStore::removeUnder(const QString &prefix) {
    const auto records = server_docs::query(engine_, recordsUnder(prefix));
    for (const auto &r : records) {
        removeRecord(r);
        dropBlob(r.data.value(QStringLiteral("blob")).toString());
    }
    return int(records.size());
}

}  // namespace cloud::storage

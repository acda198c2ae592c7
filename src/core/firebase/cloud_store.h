#pragma once

#include "cloud/model/query_spec.h"
#include "cloud/model/write.h"
#include "cloud/value/error.h"
#include "core/state/stream.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace firebase {

// One document as the gateway sees it: its data and where the answer came from.
struct DocSnapshot {
    QString id;
    QString path;
    bool exists = false;
    QVariantMap data;
    bool fromCache = false;         // served by the device's cache, not by the server
    bool hasPendingWrites = false;  // holds writes of this device the server has not confirmed
};

// Where a read may answer from: the server when reachable and the device's cache otherwise,
// the server only (fails while offline), or the cache only.
enum class ReadSource { Default, Server, Cache };

// One filter of a collection read ("dateTime" greater than a text, ...).
struct DocFilter {
    QString field;
    cloud::Op op = cloud::Op::Equal;
    QVariant value;
};

// The documents of one collection that pass every filter, in the collection's own order.
struct CollectionQuery {
    QString path;
    std::vector<DocFilter> filters;
    ReadSource source = ReadSource::Default;
};

using DocumentListener = std::function<void(const DocSnapshot &)>;
using CollectionListener = std::function<void(const std::vector<DocSnapshot> &)>;
using ListenErrorHandler = std::function<void(std::exception_ptr)>;

// The cloud as the gateway uses it: documents by slash paths, atomic groups of writes, reads
// with their metadata, live listeners and the signed-in account. Failures throw cloud::Error.
class CloudStore {
public:
    virtual ~CloudStore() = default;

    // Applies every write or none; completes when the server has taken them.
    virtual QCoro::Task<> commit(std::vector<cloud::Write> writes) = 0;
    virtual QCoro::Task<DocSnapshot> get(QString path) = 0;
    // The first snapshot arrives as soon as it is known, then one per change; an error ends
    // the listener.
    virtual state::Subscription listenDocument(QString path, DocumentListener onSnapshot,
                                               ListenErrorHandler onError) = 0;
    // Every document of the collection, in the collection's own order, once per change.
    virtual state::Subscription listenCollection(QString path, CollectionListener onSnapshot,
                                                 ListenErrorHandler onError) = 0;
    // The user id of the signed-in account, or none.
    virtual std::optional<QString> currentUserId() = 0;

    // A read from a chosen source. A store that cannot choose answers only ReadSource::Default.
    virtual QCoro::Task<DocSnapshot> getFrom(QString path, ReadSource source) {
        if (source != ReadSource::Default) throw unsupported("reads by source");
        auto read = get(std::move(path));
        co_return co_await read;
    }
    // A filtered read of one collection. A store without queries fails it.
    virtual QCoro::Task<std::vector<DocSnapshot>> query(CollectionQuery query) {
        (void)query;
        throw unsupported("collection queries");
        co_return {};
    }

protected:
    static cloud::Error unsupported(const char *what) {
        return cloud::Error(cloud::ErrorCode::Internal,
                            QStringLiteral("this cloud store offers no %1").arg(QString::fromLatin1(what)));
    }
};

// Cloud file storage: uploads a local file and answers the stored object's download link.
class FileStorage {
public:
    virtual ~FileStorage() = default;
    // `metadata`: custom texts stored with the file ("orderId" -> "WO-1").
    virtual QCoro::Task<QString> upload(QString objectPath, QString localFile, QString contentType,
                                        QMap<QString, QString> metadata = {}) = 0;
    // Deletes the stored object; fails with not-found when there is none.
    virtual QCoro::Task<> remove(QString objectPath) {
        (void)objectPath;
        throw cloud::Error(cloud::ErrorCode::Internal, QStringLiteral("this file storage cannot delete"));
        co_return;
    }
};

}  // namespace firebase

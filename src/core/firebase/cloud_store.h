#pragma once

#include "cloud/model/write.h"
#include "core/state/stream.h"

#include <QCoroTask>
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
};

// Cloud file storage: uploads a local file and answers the stored object's download link.
class FileStorage {
public:
    virtual ~FileStorage() = default;
    virtual QCoro::Task<QString> upload(QString objectPath, QString localFile, QString contentType) = 0;
};

}  // namespace firebase

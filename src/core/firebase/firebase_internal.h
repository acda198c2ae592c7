#pragma once

// Shared by the gateway's own files only.

#include "cloud/model/write.h"
#include "cloud/value/error.h"
#include "core/firebase/cloud_list.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/firebase_service.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace firebase::detail {

// Logs "<operation> failed: <error>".
void logFailure(const QString &operation, const std::exception &error);
void logUnknownFailure(const QString &operation);

// The cloud store, or cloud::Error(unavailable) when the cloud was never started.
CloudStore &requireStore();

cloud::Write setWrite(QString path, QVariantMap data, bool merge);
cloud::Write deleteWrite(QString path);
// Writes one document (replacing, or merging) and waits for the server.
QCoro::Task<> setDocument(QString path, QVariantMap data, bool merge);
QCoro::Task<> deleteDocument(QString path);

// The device id of the claims two tills race for: the hook's id, or (without one) an id of its
// own for this run.
QCoro::Task<QString> thisDevice();
// The cloud could not be reached (unavailable or no answer in time).
bool isUnreachable(const std::exception &error);

// Clears the cached day-close time and the stamped paths.
void resetFlagState();

}  // namespace firebase::detail

namespace firebase::detail {

// "<root>/<collection>/<id>"; an id that is empty or holds a "/" is refused (invalid-argument),
// so a record's id can never point a write at another document.
QString documentPath(const QString &root, const QString &collection, const QString &id);

// Under the active root: writes one record document (replacing, or merging), or deletes it;
// without a root nothing happens, a failure is logged as "<operation> failed: <error>".
QCoro::Task<> pushDocument(QString operation, QString collection, QString id, QVariantMap data, bool merge);
QCoro::Task<> removeDocument(QString operation, QString collection, QString id);

}  // namespace firebase::detail

namespace firebase::detail {

// Listens to the collection at `path`; fails at once when the cloud was never started.
inline state::Subscription listenCollectionOrFail(const QString &path, CollectionListener onSnapshot,
                                                  const std::function<void(std::exception_ptr)> &onError) {
    CloudStore *store = FirebaseService::store();
    if (!store) {
        onError(std::make_exception_ptr(
            cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"))));
        return state::Subscription();
    }
    return store->listenCollection(path, std::move(onSnapshot), onError);
}

// A live list of the documents of the collection at `path`, each read by `read`. A document
// that fails to read either fails that snapshot (the listener gets the error and stays) or,
// with `skipUnreadable`, is left out.
template <typename T>
state::Stream<std::vector<T>> collectionStream(QString path, std::function<T(const DocSnapshot &)> read,
                                               bool skipUnreadable) {
    using S = state::Stream<std::vector<T>>;
    return S([path, read, skipUnreadable](typename S::OnData onData, typename S::OnError onError) {
        return listenCollectionOrFail(
            path,
            [read, skipUnreadable, onData, onError](const std::vector<DocSnapshot> &docs) {
                std::vector<T> list;
                list.reserve(docs.size());
                for (const DocSnapshot &doc : docs) {
                    try {
                        list.push_back(read(doc));
                    } catch (...) {
                        if (skipUnreadable) continue;
                        onError(std::current_exception());
                        return;
                    }
                }
                onData(list);
            },
            onError);
    });
}

// As collectionStream, with each list's source, root and snapshot number: a list counts as
// the server's only when none of its documents was answered from the device cache.
template <typename T>
state::Stream<CloudList<T>> cloudListStream(QString root, QString collection, std::function<T(const DocSnapshot &)> read) {
    using S = state::Stream<CloudList<T>>;
    return S([root, collection, read](typename S::OnData onData, typename S::OnError onError) {
        return listenCollectionOrFail(
            root + QLatin1Char('/') + collection,
            [root, read, onData, onError](const std::vector<DocSnapshot> &docs) {
                CloudList<T> list;
                list.root = root;
                list.items.reserve(docs.size());
                for (const DocSnapshot &doc : docs) {
                    if (doc.fromCache) list.source = CloudListSource::DeviceCache;
                    try {
                        list.items.push_back(read(doc));
                    } catch (...) {
                        onError(std::current_exception());
                        return;
                    }
                }
                list.snapshot = nextSnapshotNumber();
                onData(list);
            },
            onError);
    });
}

// A stream that ends at once without a value.
template <typename T>
state::Stream<T> emptyStream() {
    return state::Stream<T>(
        [](typename state::Stream<T>::OnData, typename state::Stream<T>::OnError) { return state::Subscription(); });
}

}  // namespace firebase::detail

namespace firebase::detail {

// Calls a server function; a reply that has not come within `overallTimeoutMs` fails the call
// with deadline-exceeded. Without server functions it fails with unavailable.
QCoro::Task<QVariantMap> callFunction(QString name, QVariantMap data,
                                      std::optional<int64_t> callTimeoutMs = std::nullopt,
                                      std::optional<int64_t> overallTimeoutMs = std::nullopt);
// Whether the answer's "success" is true; a failure is logged as "<operation> failed: <error>".
QCoro::Task<bool> callSucceeds(QString operation, QString function, QVariantMap data);
// Only the boolean true counts ("true" as a text does not).
bool isTrue(const QVariantMap &answer, const QString &key);
// A fresh identity token for the signed-in user (a claim granted moments ago takes effect).
QCoro::Task<> refreshIdToken();
// The file storage, or cloud::Error(unavailable).
FileStorage &requireFileStorage();
// What lastStorageRefusal() answers, and keeping it from a failed upload.
QString &storageRefusal();
void noteUploadRefusal(std::exception_ptr error);

// Uploads the picture at `localPath` (a JPEG, PNG or WebP by its name) to the object that
// `objectAt` names from the active root's storage folder and the picture's extension: the stored
// file's address, or none when no root is known, the file is missing or the upload failed (a
// full storage's refusal is kept, the cause logged under `operation`).
QCoro::Task<std::optional<QString>> uploadImage(
    QString operation, QString localPath,
    std::function<QString(const QString &base, const QString &extension)> objectAt);

}  // namespace firebase::detail

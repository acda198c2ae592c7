/*
 * Builds cloud paths and writes and carries them to the store, with one shared way of logging
 * failures. Two layers stack up here: the lower one takes a finished path and throws when the
 * store is missing or the commit fails, the upper one looks up the active root, joins the path and
 * turns a failed write into a log line. Code that must know whether a write worked has to use the
 * lower layer, since the upper one returns nothing either way.
 */
#include "core/firebase/firebase_internal.h"

#include "cloud/value/error.h"
#include "core/firebase/device_session.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

namespace firebase::detail {

void logFailure(const QString &operation, const std::exception &error) {
    // Both texts go in with one arg() call, so a percent marker inside either of them is left
    // alone, not filled in with the other.
    logLine(QStringLiteral("%1 failed: %2").arg(operation, QString::fromUtf8(error.what())));
}

void logUnknownFailure(const QString &operation) {
    logLine(QStringLiteral("%1 failed: unknown error").arg(operation));
}

QCoro::Task<QString> thisDevice() {
    if (DeviceSession *device = FirebaseService::device()) {
        auto reading = device->deviceId();
        const QString id = co_await reading;
        // An empty id counts as no id and falls through to the run's own one, which is made at the
        // first need and then stays the same until the process ends.
        if (!id.isEmpty()) co_return id;
    }
    static const QString runId = ids::newUuid();
    co_return runId;
}

bool isUnreachable(const std::exception &e) {
    const auto *error = dynamic_cast<const cloud::Error *>(&e);
    return error &&
           (error->code() == cloud::ErrorCode::Unavailable || error->code() == cloud::ErrorCode::DeadlineExceeded);
}

CloudStore &requireStore() {
    CloudStore *store = FirebaseService::store();
    if (!store) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"));
    return *store;
}

cloud::Write setWrite(QString path, QVariantMap data, bool merge) {
    cloud::Write w;
    w.kind = cloud::Write::Kind::Set;
    w.path = std::move(path);
    w.data = std::move(data);
    w.merge = merge;
    return w;
}

cloud::Write deleteWrite(QString path) {
    cloud::Write w;
    w.kind = cloud::Write::Kind::Delete;
    w.path = std::move(path);
    return w;
}

// Parameters are taken by value because the coroutine can outlive the caller's temporaries while
// it waits.
QCoro::Task<> setDocument(QString path, QVariantMap data, bool merge) {
    std::vector<cloud::Write> writes;
    writes.push_back(setWrite(std::move(path), std::move(data), merge));
    co_await requireStore().commit(std::move(writes));
}

QCoro::Task<> deleteDocument(QString path) {
    std::vector<cloud::Write> writes;
    writes.push_back(deleteWrite(std::move(path)));
    co_await requireStore().commit(std::move(writes));
}

}  // namespace firebase::detail

namespace firebase::detail {

QString documentPath(const QString &root, const QString &collection, const QString &id) {
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        throw cloud::Error(cloud::ErrorCode::InvalidArgument, QStringLiteral("invalid document id \"%1\"").arg(id));
    return root + QLatin1Char('/') + collection + QLatin1Char('/') + id;
}

QCoro::Task<> pushDocument(QString operation, QString collection, QString id, QVariantMap data, bool merge) {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) co_return;
    try {
        // The path is joined inside the try, so a refused id ends as a log line just like a failed
        // commit.
        co_await setDocument(documentPath(*root, collection, id), std::move(data), merge);
    } catch (const std::exception &e) {
        logFailure(operation, e);
    } catch (...) {
        logUnknownFailure(operation);
    }
}

QCoro::Task<> removeDocument(QString operation, QString collection, QString id) {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) co_return;
    try {
        co_await deleteDocument(documentPath(*root, collection, id));
    } catch (const std::exception &e) {
        logFailure(operation, e);
    } catch (...) {
        logUnknownFailure(operation);
    }
}

}  // namespace firebase::detail

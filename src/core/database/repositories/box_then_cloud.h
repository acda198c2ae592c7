#pragma once

#include "core/database/box/box.h"
#include "core/utils/async.h"
#include "core/utils/log.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>

// Writes of the repositories whose boxes mirror a cloud collection: the box first, then the cloud. The gateway catches and logs its own
// failures, so the local change stands whatever the cloud does.
namespace box_then_cloud {

// Waits for a cloud push or delete; anything that still escapes it is logged, never raised.
inline QCoro::Task<> waitForCloud(QCoro::Task<> push, QString operation) {
    try {
        co_await std::move(push);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("%1 failed: %2").arg(operation, QString::fromUtf8(e.what())));
    } catch (...) {
        logLine(QStringLiteral("%1 failed: unknown error").arg(operation));
    }
}

// Stores the record under its id and waits; then starts `push` of it without waiting.
template <typename T, typename Push>
QCoro::Task<> putThenPush(box::TypedBox<T> &box, std::shared_ptr<T> record, Push push, QString operation) {
    QCoro::Task<> storing = box.put(box::Key(record->id), record);
    co_await storing;
    async::fireAndForget(push(*record), std::move(operation));
}

template <typename T, typename Push>
QCoro::Task<> putThenPush(box::TypedBox<T> &box, T record, Push push, QString operation) {
    return putThenPush(box, std::make_shared<T>(std::move(record)), std::move(push), std::move(operation));
}

// Stores the record under its id; then waits for `push` of it.
template <typename T, typename Push>
QCoro::Task<> putThenAwaitPush(box::TypedBox<T> &box, T record, Push push, QString operation) {
    const QString id = record.id;
    QCoro::Task<> storing = box.put(id, record);
    co_await storing;
    QCoro::Task<> clouding = waitForCloud(push(std::move(record)), std::move(operation));
    co_await clouding;
}

// Removes the record of `id` from the box and waits; then starts `remove` of it in the cloud
// without waiting.
template <typename T, typename Remove>
QCoro::Task<> removeThenDelete(box::TypedBox<T> &box, QString id, Remove remove, QString operation) {
    QCoro::Task<> removing = box.remove(box::Key(id));
    co_await removing;
    async::fireAndForget(remove(id), std::move(operation));
}

// Removes the record of `id` from the box; then waits for `remove` of it in the cloud.
template <typename T, typename Remove>
QCoro::Task<> removeThenAwaitDelete(box::TypedBox<T> &box, QString id, Remove remove, QString operation) {
    QCoro::Task<> removing = box.remove(box::Key(id));
    co_await removing;
    QCoro::Task<> clouding = waitForCloud(remove(id), std::move(operation));
    co_await clouding;
}

}  // namespace box_then_cloud

#pragma once

// What the restore and the sync back share: server reads of a collection, records read from
// documents, and the local records whose cloud writes are still queued.

#include "core/database/box/box.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/pull/root_settings.h"
#include "core/utils/log.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace firebase::pull {

// The server's documents of `collection` under `root` that pass `filters`; fails while offline.
QCoro::Task<std::vector<DocSnapshot>> fetchFromServer(QString root, QString collection,
                                                      std::vector<DocFilter> filters = {});
// The server's copy of one document; fails while offline.
QCoro::Task<DocSnapshot> getFromServer(QString path);

// The server's security document ("private/security") of `root`; a failed read is an outcome,
// not an error.
QCoro::Task<SecurityRead> readSecurity(QString root);

// The ids of documents of `collection` under `root` that hold writes of this device the
// server has not taken yet (read from the device's cache).
QCoro::Task<QSet<QString>> queuedIds(QString root, QString collection);

// Local records whose own cloud writes are still queued: a pull keeps them in their box and
// never replaces or deletes them with the server's older state.
template <typename T>
struct QueuedLocal {
    QSet<QString> ids;
    std::vector<std::shared_ptr<T>> records;  // those of `ids` the box holds
};

template <typename T>
QCoro::Task<QueuedLocal<T>> queuedLocal(QString root, QString collection, box::TypedBox<T> &box) {
    QueuedLocal<T> out;
    auto reading = queuedIds(std::move(root), std::move(collection));
    out.ids = co_await reading;
    for (const QString &id : std::as_const(out.ids))
        if (std::shared_ptr<T> record = box.get(id)) out.records.push_back(std::move(record));
    co_return out;
}

template <typename T>
using KeyedRecords = std::vector<std::pair<box::Key, std::shared_ptr<T>>>;

template <typename T>
KeyedRecords<T> keyed(const std::vector<std::shared_ptr<T>> &records) {
    KeyedRecords<T> out;
    out.reserve(records.size());
    for (const auto &r : records) out.emplace_back(box::Key(r->id), r);
    return out;
}

// What happens to a document whose values cannot be read.
enum class Unreadable { Fail, Skip };

// Reads documents into records keyed by their id. `read` answers none for a document to leave
// out; records with an empty id and ids in `keep` are left out too. With Unreadable::Skip a
// document that fails to read is left out with the line "<operation>: skipped <path>: <error>".
template <typename T>
KeyedRecords<T> readRecords(const std::vector<DocSnapshot> &docs,
                            const std::function<std::optional<T>(const DocSnapshot &)> &read, const QSet<QString> &keep,
                            Unreadable unreadable, const QString &operation) {
    KeyedRecords<T> out;
    out.reserve(docs.size());
    for (const DocSnapshot &doc : docs) {
        std::optional<T> record;
        try {
            record = read(doc);
        } catch (const std::exception &e) {
            if (unreadable == Unreadable::Fail) throw;
            logLine(QStringLiteral("%1: skipped %2: %3").arg(operation, doc.path, QString::fromUtf8(e.what())));
            continue;
        }
        if (!record || record->id.isEmpty() || keep.contains(record->id)) continue;
        const QString id = record->id;
        out.emplace_back(box::Key(id), std::make_shared<T>(std::move(*record)));
    }
    return out;
}

}  // namespace firebase::pull

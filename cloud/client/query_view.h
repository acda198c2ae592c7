#pragma once

#include "cloud/model/protocol.h"

#include <QHash>

#include <optional>
#include <vector>

namespace cloud {

// A document as this device sees it: the server's copy with this device's queued writes on top.
struct LocalDocument {
    RemoteDocument doc;
    bool hasPendingWrites = false;
};

// The documents of one query on this device, kept in the query's order. Holds every
// matching document; slice() applies the limit.
class QueryView {
public:
    explicit QueryView(QuerySpec query);

    const QuerySpec &query() const { return query_; }
    const std::vector<Order> &order() const { return order_; }
    // Whether a document (present) belongs in the view by the query's own rules.
    bool matches(const QString &path, const QVariantMap &data) const;

    // Puts one document in or takes it out (nullopt).
    void put(const QString &path, std::optional<LocalDocument> doc);
    void clear();
    bool contains(const QString &path) const { return byPath_.contains(path); }
    // The document at `path` (nullptr when not in the view); valid until the view changes.
    const LocalDocument *find(const QString &path) const;
    // Every document in query order, before any limit.
    const std::vector<LocalDocument> &documents() const { return sorted_; }
    // The result: the first `limit` documents, or the last for limitToLast, in query order.
    std::vector<LocalDocument> slice() const;

    int compare(const LocalDocument &a, const LocalDocument &b) const;

private:
    QuerySpec query_;
    std::vector<Order> order_;
    std::vector<LocalDocument> sorted_;
    QHash<QString, LocalDocument> byPath_;
};

}  // namespace cloud

#include "cloud/engine/query_runner.h"

#include "cloud/engine/index_key.h"

#include <algorithm>

namespace cloud::engine {

namespace {

// How far the scan order agrees with the query order.
enum class ScanOrder {
    Unrelated,    // read everything, then sort
    ByKeyGroups,  // sorted by the leading order field; ties need sorting
    Exact,        // already in the query's order
};

struct Plan {
    ScanRequest request;
    ScanOrder order = ScanOrder::Unrelated;
};

void raise(std::optional<QByteArray> &bound, const QByteArray &key) {
    if (!bound || *bound < key) bound = key;
}
void lower(std::optional<QByteArray> &bound, const QByteArray &key) {
    if (!bound || key < *bound) bound = key;
}

IndexRange rangeFor(const QuerySpec &q, const FieldPath &field) {
    IndexRange r{field.toString(), std::nullopt, std::nullopt};
    for (const auto &f : q.filters) {
        if (!(f.field == field)) continue;
        switch (f.op) {
            case Op::Equal:
                raise(r.lower, indexKey(f.value));
                lower(r.upper, indexKey(f.value));
                break;
            case Op::Greater:
            case Op::GreaterOrEqual:
                raise(r.lower, indexKey(f.value));
                lower(r.upper, classEndKey(f.value));
                break;
            case Op::Less:
            case Op::LessOrEqual:
                lower(r.upper, indexKey(f.value));
                raise(r.lower, classStartKey(f.value));
                break;
            case Op::In: {
                QByteArray lo, hi;
                bool first = true;
                for (const auto &v : f.value.toList()) {
                    const QByteArray k = indexKey(v);
                    if (first || k < lo) lo = k;
                    if (first || hi < k) hi = k;
                    first = false;
                }
                raise(r.lower, lo);
                lower(r.upper, hi);
                break;
            }
            default:
                break;
        }
    }
    return r;
}

Plan planFor(const QuerySpec &q, const std::vector<Order> &order) {
    Plan p;
    const Order &first = order.front();
    p.request.descending = first.direction == Desc;
    if (q.collectionGroup) {
        p.request.collectionGroup = q.collectionId;
        return p;
    }
    p.request.collectionPath = q.collectionPath();
    if (!first.field.isDocumentId()) {
        p.request.range = rangeFor(q, first.field);
        p.order = ScanOrder::ByKeyGroups;
        return p;
    }
    // Ordered by document only: an equality filter narrows the read and keeps path order.
    for (const auto &f : q.filters) {
        if (f.op == Op::Equal) {
            const QByteArray k = indexKey(f.value);
            p.request.range = IndexRange{f.field.toString(), k, k};
            break;
        }
    }
    p.order = ScanOrder::Exact;
    return p;
}

// Visits the matching documents in scan order until `enough` says the rest cannot matter.
template <typename Take>
void scanMatches(const Storage &storage, const QuerySpec &q, const std::vector<Order> &order, const Plan &plan,
                 Take take) {
    storage.scan(plan.request, [&](const QByteArray &key, const RemoteDocument &doc) {
        return take(key, doc, matchesQuery(q, order, doc.path, doc.data));
    });
}

// The top-level fields a query must decode to match and order documents, and to answer.
QSet<QString> neededFields(const QuerySpec &q, const std::vector<Order> &order) {
    QSet<QString> names;
    auto add = [&](const FieldPath &f) {
        if (!f.isDocumentId() && !f.segments().isEmpty()) names.insert(f.segments().front());
    };
    for (const auto &f : q.filters) add(f.field);
    for (const auto &o : order) add(o.field);
    if (q.select)
        for (const auto &f : *q.select) add(f);
    return names;
}

}  // namespace

std::vector<RemoteDocument> runQuery(const Storage &storage, const QuerySpec &query) {
    if (query.limitToLast) {
        auto docs = runQuery(storage, reversed(query));
        std::reverse(docs.begin(), docs.end());
        return docs;
    }
    const auto order = effectiveOrder(query);
    Plan plan = planFor(query, order);
    if (query.select) plan.request.fields = neededFields(query, order);
    const qint64 limit = query.limit.value_or(-1);
    std::vector<RemoteDocument> out;
    QByteArray boundary;
    scanMatches(storage, query, order, plan, [&](const QByteArray &key, const RemoteDocument &doc, bool matches) {
        if (limit >= 0 && qint64(out.size()) >= limit && plan.order == ScanOrder::ByKeyGroups && key != boundary)
            return false;
        if (!matches) return true;
        out.push_back(doc);
        if (limit >= 0 && qint64(out.size()) == limit) {
            if (plan.order == ScanOrder::Exact) return false;
            boundary = key;
        }
        return true;
    });
    if (plan.order != ScanOrder::Exact) {
        std::stable_sort(out.begin(), out.end(), [&](const RemoteDocument &a, const RemoteDocument &b) {
            return compareDocuments(order, a.path, a.data, b.path, b.data) < 0;
        });
    }
    if (limit >= 0 && qint64(out.size()) > limit) out.resize(size_t(limit));
    if (query.select)
        for (auto &doc : out) doc.data = projected(doc.data, *query.select);
    return out;
}

qint64 countQuery(const Storage &storage, const QuerySpec &query) {
    const auto order = effectiveOrder(query);
    Plan plan = planFor(query, order);
    // A count needs only what decides whether a document matches.
    plan.request.fields = neededFields(query, order);
    const qint64 limit = query.limit.value_or(-1);
    qint64 n = 0;
    scanMatches(storage, query, order, plan, [&](const QByteArray &, const RemoteDocument &, bool matches) {
        if (matches) ++n;
        return limit < 0 || n < limit;
    });
    return n;
}

}  // namespace cloud::engine

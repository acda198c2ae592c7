/*
 * Checks a query and decides, from paths and field values alone, which documents belong to its
 * result and in what order. checkQuery has to pass first, since the cursor comparison relies on
 * its limit on cursor length. effectiveOrder gives the list that matchesQuery and compareDocuments
 * take, and inScope tests a document's location separately. Field values are compared through
 * compareValues in filters, cursors and sorting, so the three agree on what is equal or smaller.
 */
#include "cloud/model/query_spec.h"

#include "cloud/value/error.h"
#include "cloud/value/path.h"
#include "cloud/value/value.h"

namespace cloud {

namespace {

[[noreturn]] void invalid(const QString &msg) {
    throw Error(ErrorCode::InvalidArgument, msg);
}

// NotIn belongs to this group and to isInequality: it needs a list value and also adds its field
// to the effective order.
bool isListOp(Op op) {
    return op == Op::In || op == Op::NotIn || op == Op::ArrayContainsAny;
}
bool isInequality(Op op) {
    return op == Op::NotEqual || op == Op::Less || op == Op::LessOrEqual || op == Op::Greater ||
           op == Op::GreaterOrEqual || op == Op::NotIn;
}

bool listContains(const QVariantList &list, const QVariant &v) {
    for (const auto &e : list)
        if (compareValues(e, v) == 0) return true;
    return false;
}

// An invalid QVariant that takes the place of an absent field, so that comparisons always have a
// value to work on.
const QVariant kNameMarker;

}  // namespace

QString QuerySpec::collectionPath() const {
    return paths::join(parentPath, collectionId);
}

void checkQuery(const QuerySpec &q) {
    if (q.collectionId.isEmpty() || q.collectionId.contains(QLatin1Char('/')))
        invalid(QStringLiteral("bad collection id \"%1\"").arg(q.collectionId));
    if (q.collectionGroup && !q.parentPath.isEmpty()) invalid(QStringLiteral("a collection group has no parent"));
    int arrayContains = 0, lists = 0;
    for (const auto &f : q.filters) {
        if (f.field.segments().isEmpty()) invalid(QStringLiteral("empty field in a filter"));
        if (f.field.isDocumentId()) invalid(QStringLiteral("filters on the document id are not supported"));
        if (isListOp(f.op)) {
            ++lists;
            if (kindOf(f.value) != ValueKind::Array || f.value.toList().isEmpty())
                invalid(QStringLiteral("%1: this filter needs a non-empty list").arg(f.field.toString()));
            if (f.value.toList().size() > 30)
                invalid(QStringLiteral("%1: at most 30 values in a list filter").arg(f.field.toString()));
        }
        // ArrayContainsAny raises both counters, so it cannot stand beside ArrayContains or In,
        // while In together with one ArrayContains passes.
        if (f.op == Op::ArrayContains || f.op == Op::ArrayContainsAny) ++arrayContains;
    }
    if (arrayContains > 1) invalid(QStringLiteral("at most one array-contains filter"));
    if (lists > 1) invalid(QStringLiteral("at most one in, not-in or array-contains-any filter"));
    if (q.limit && *q.limit <= 0) invalid(QStringLiteral("a limit must be positive"));
    if (q.select) {
        if (q.select->size() > 100) invalid(QStringLiteral("at most 100 selected fields"));
        for (const auto &f : *q.select)
            if (f.segments().isEmpty() || f.isDocumentId()) invalid(QStringLiteral("a selected field must name a field"));
    }
    if (q.limitToLast && (!q.limit || q.orders.empty()))
        invalid(QStringLiteral("limitToLast needs a limit and an explicit order"));
    // Cursor length is measured against the effective order, not the explicit one: a query ordered
    // by "price" alone also has the document path, so its cursors may hold two values.
    // compareToCursor indexes the order by cursor position and depends on this.
    const auto order = effectiveOrder(q);
    for (const auto *c : {&q.startAt, &q.endAt})
        if (*c && (*c)->values.size() > qsizetype(order.size()))
            invalid(QStringLiteral("a cursor has more values than the query has order fields"));
}

// With orders [b Desc] and a filter a > 5 the result is [b Desc, a Asc, path Asc]; with no orders
// and no inequality it is [path Asc]. The path comes last as the tie-breaker, so documents with
// equal fields still have a fixed order.
std::vector<Order> effectiveOrder(const QuerySpec &q) {
    std::vector<Order> order = q.orders;
    auto ordered = [&](const FieldPath &f) {
        for (const auto &o : order)
            if (o.field == f) return true;
        return false;
    };
    for (const auto &f : q.filters)
        if (isInequality(f.op) && !ordered(f.field)) order.push_back({f.field, Asc});
    if (!ordered(FieldPath::documentId()))
        order.push_back({FieldPath::documentId(), order.empty() ? Asc : order.back().direction});
    return order;
}

// For a group only the last segment of the parent counts: "shops/1/items/2" is in the group
// "items" whatever document it hangs under. Otherwise the whole collection path must be equal.
bool inScope(const QuerySpec &q, const QString &docPath) {
    const QString parent = paths::parentOf(docPath);
    if (q.collectionGroup) return paths::lastSegment(parent) == q.collectionId;
    return parent == q.collectionPath();
}

bool matchesFilter(const Filter &f, const QVariantMap &data) {
    const QVariant *v = lookupField(data, f.field);
    // An absent field fails every operator, NotEqual and NotIn included.
    if (!v) return false;
    // Range operators match only within one type class, so a text never satisfies a filter such as
    // "less than 5", whichever way compareValues orders the two types.
    const bool sameClass = typeClassOf(*v) == typeClassOf(f.value);
    switch (f.op) {
        case Op::Equal:
            return compareValues(*v, f.value) == 0;
        case Op::NotEqual:
            return kindOf(*v) != ValueKind::Null && compareValues(*v, f.value) != 0;
        case Op::Less:
            return sameClass && compareValues(*v, f.value) < 0;
        case Op::LessOrEqual:
            return sameClass && compareValues(*v, f.value) <= 0;
        case Op::Greater:
            return sameClass && compareValues(*v, f.value) > 0;
        case Op::GreaterOrEqual:
            return sameClass && compareValues(*v, f.value) >= 0;
        case Op::In:
            return listContains(f.value.toList(), *v);
        case Op::NotIn:
            // A null in the list makes the filter match no document at all, not just those whose
            // field is null.
            if (listContains(f.value.toList(), nullValue())) return false;
            return kindOf(*v) != ValueKind::Null && !listContains(f.value.toList(), *v);
        case Op::ArrayContains:
            return kindOf(*v) == ValueKind::Array && listContains(v->toList(), f.value);
        case Op::ArrayContainsAny:
            if (kindOf(*v) != ValueKind::Array) return false;
            for (const auto &want : f.value.toList())
                if (listContains(v->toList(), want)) return true;
            return false;
    }
    return false;
}

namespace {

// Where a document stands against a cursor, in the query's order (first `values` fields only).
int compareToCursor(const std::vector<Order> &order, const QuerySpec &q, const QString &path, const QVariantMap &data,
                    const Cursor &c) {
    // A negative result means the document comes before the cursor in query order, after
    // directions are applied. Only as many fields as the cursor has values are compared, so
    // documents that differ in later fields all give 0.
    for (qsizetype i = 0; i < c.values.size(); ++i) {
        const Order &o = order[size_t(i)];
        int r;
        if (o.field.isDocumentId()) {
            QString want = c.values[i].toString();
            // A bare id is completed with the query's collection, since the comparison is between
            // full document paths.
            if (!want.contains(QLatin1Char('/'))) want = paths::join(q.collectionPath(), want);
            r = paths::compareDocumentPaths(path, want);
        } else {
            const QVariant *v = lookupField(data, o.field);
            r = compareValues(v ? *v : kNameMarker, c.values[i]);
        }
        if (r != 0) return o.direction == Desc ? -r : r;
    }
    return 0;
}

}  // namespace

bool matchesQuery(const QuerySpec &q, const std::vector<Order> &order, const QString &path, const QVariantMap &data) {
    for (const auto &f : q.filters)
        if (!matchesFilter(f, data)) return false;
    // A document lacking an ordered field is left out of the result, not sorted to one end.
    for (const auto &o : order)
        if (!o.field.isDocumentId() && !lookupField(data, o.field)) return false;
    if (q.startAt) {
        // With price Desc and a start value of 10, a document priced 12 compares as 1, is flipped
        // to -1 and falls before the start, so it is dropped; one priced 8 stays.
        const int c = compareToCursor(order, q, path, data, *q.startAt);
        if (c < 0 || (c == 0 && !q.startAt->inclusive)) return false;
    }
    if (q.endAt) {
        const int c = compareToCursor(order, q, path, data, *q.endAt);
        if (c > 0 || (c == 0 && !q.endAt->inclusive)) return false;
    }
    return true;
}

int compareDocuments(const std::vector<Order> &order, const QString &pathA, const QVariantMap &a, const QString &pathB,
                     const QVariantMap &b) {
    for (const auto &o : order) {
        int r;
        if (o.field.isDocumentId()) {
            r = paths::compareDocumentPaths(pathA, pathB);
        } else {
            const QVariant *va = lookupField(a, o.field);
            const QVariant *vb = lookupField(b, o.field);
            r = compareValues(va ? *va : kNameMarker, vb ? *vb : kNameMarker);
        }
        if (r != 0) return o.direction == Desc ? -r : r;
    }
    return 0;
}

QuerySpec reversed(const QuerySpec &q) {
    QuerySpec r = q;
    // The implied order fields are written out before the flip, so effectiveOrder of the reversed
    // query adds nothing and every field, the path included, runs backwards. The limit is kept, so
    // it now counts from the far end, and results come out in reverse of the original order.
    r.orders = effectiveOrder(q);
    for (auto &o : r.orders) o.direction = o.direction == Asc ? Desc : Asc;
    r.limitToLast = false;
    // Cursors keep their meaning: the start bound becomes the end bound of the reversed read.
    r.startAt = q.endAt;
    r.endAt = q.startAt;
    return r;
}

QVariantMap projected(const QVariantMap &data, const std::vector<FieldPath> &select) {
    QVariantMap kept;
    for (const auto &f : select)
        if (const QVariant *v = lookupField(data, f)) setField(kept, f, *v);
    return kept;
}

}  // namespace cloud

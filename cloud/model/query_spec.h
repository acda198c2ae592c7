#pragma once

#include "cloud/value/field_path.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace cloud {

enum class Op {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    In,
    NotIn,
    ArrayContains,
    ArrayContainsAny
};
enum Direction { Asc, Desc };

struct Filter {
    FieldPath field;
    Op op = Op::Equal;
    QVariant value;
};

struct Order {
    FieldPath field;
    Direction direction = Asc;
};

// A position in the query's order: values for the leading order fields (a document path
// for "__name__"); `inclusive` keeps documents exactly at the position.
struct Cursor {
    QVariantList values;
    bool inclusive = true;
};

// What a query asks for: one collection (or every collection with that id, for a
// collection group), filters, order, limit and cursors.
struct QuerySpec {
    QString parentPath;  // the document the collection hangs under; empty at the top
    QString collectionId;
    bool collectionGroup = false;
    std::vector<Filter> filters;
    std::vector<Order> orders;
    std::optional<qint64> limit;
    bool limitToLast = false;
    std::optional<Cursor> startAt;
    std::optional<Cursor> endAt;
    // The fields the answer carries (a projection); none: whole documents. The server's own
    // readers use it so that a wide document is decoded only as far as they need.
    std::optional<std::vector<FieldPath>> select;

    QString collectionPath() const;
};

// Fails with invalid-argument for a query the store cannot answer.
void checkQuery(const QuerySpec &q);

// The order results follow: the explicit orders, then fields of inequality filters not
// yet ordered, then the document path in the direction of the last order.
std::vector<Order> effectiveOrder(const QuerySpec &q);

// Whether a document lies in the collection (or group) the query reads.
bool inScope(const QuerySpec &q, const QString &docPath);
bool matchesFilter(const Filter &f, const QVariantMap &data);
// Only the selected fields of `data` (a field it lacks stays absent).
QVariantMap projected(const QVariantMap &data, const std::vector<FieldPath> &select);
// Filters, presence of every ordered field, and cursors (scope is not checked).
bool matchesQuery(const QuerySpec &q, const std::vector<Order> &order, const QString &path, const QVariantMap &data);

// Two documents in the given order.
int compareDocuments(const std::vector<Order> &order, const QString &pathA, const QVariantMap &a, const QString &pathB,
                     const QVariantMap &b);

// The query read from its other end (limitToLast runs as a limit on the reversed order).
QuerySpec reversed(const QuerySpec &q);

}  // namespace cloud

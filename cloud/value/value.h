#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace cloud {

// The kinds a stored value can have. Integers and doubles stay apart; a stored null is a
// value of its own, unlike a missing key.
enum class ValueKind { Null, Bool, Integer, Double, Timestamp, String, Bytes, Array, Map, Sentinel, Unsupported };

ValueKind kindOf(const QVariant &v);

// The stored null: a QVariant holding std::nullptr_t.
QVariant nullValue();

// Turns a value given by the application into its stored form: every whole number becomes
// qlonglong, float becomes double, QStringList and QVariantHash become list and map, an
// invalid QVariant becomes the stored null. Anything else fails with invalid-argument naming
// `where`. Sentinels pass only when `allowSentinels` (they are never allowed inside arrays).
QVariant normalizeValue(const QVariant &v, const QString &where, bool allowSentinels);
QVariantMap normalizeMap(const QVariantMap &m, const QString &where, bool allowSentinels);

// The store's total order: null < bool < numbers (NaN first; integers and doubles compared
// by value) < timestamps < texts (UTF-8 bytes) < bytes < arrays < maps.
int compareValues(const QVariant &a, const QVariant &b);
// Rank of a value's type class in that order; integers and doubles share one.
int typeClassOf(const QVariant &v);

// Texts in UTF-8 byte order (the order of code points), without converting them.
int compareTexts(QStringView a, QStringView b);

// Exact equality: same kind and same value (3 and 3.0 differ; NaN equals NaN).
bool valuesEqual(const QVariant &a, const QVariant &b);
bool mapsEqual(const QVariantMap &a, const QVariantMap &b);

}  // namespace cloud

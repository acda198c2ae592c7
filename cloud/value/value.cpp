/*
 * Decides what a QVariant means as a stored value, brings values to one form, and orders or
 * compares them. kindOf() is the base: normalizing, ranking and equality all branch on its answer.
 * normalizeValue() and normalizeMap() call each other down the tree and throw invalid-argument
 * with the path of the offending value. compareValues() gives a total order by type class and then
 * content, while valuesEqual() is stricter and keeps integers and doubles apart.
 */
#include "cloud/value/value.h"

#include "cloud/value/error.h"
#include "cloud/value/field_value.h"
#include "cloud/value/timestamp.h"

#include <QByteArray>
#include <QStringList>

#include <cmath>
#include <limits>

namespace cloud {

// An invalid QVariant and a nullptr both count as null. Timestamp and FieldValue are compared by
// meta type after the switch, because ids of custom types are assigned at run time and cannot be
// case labels.
ValueKind kindOf(const QVariant &v) {
    if (!v.isValid()) return ValueKind::Null;
    switch (v.typeId()) {
        case QMetaType::Nullptr:
            return ValueKind::Null;
        case QMetaType::Bool:
            return ValueKind::Bool;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return ValueKind::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return ValueKind::Double;
        case QMetaType::QString:
            return ValueKind::String;
        case QMetaType::QByteArray:
            return ValueKind::Bytes;
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return ValueKind::Array;
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return ValueKind::Map;
        default:
            break;
    }
    if (v.metaType() == QMetaType::fromType<Timestamp>()) return ValueKind::Timestamp;
    if (v.metaType() == QMetaType::fromType<FieldValue>()) return ValueKind::Sentinel;
    return ValueKind::Unsupported;
}

QVariant nullValue() {
    return QVariant::fromValue(nullptr);
}

namespace {

// Being [[noreturn]], it lets the functions below end in a call to it without a return value. An
// empty `where`, the top level, reads as "value".
[[noreturn]] void invalid(const QString &where, const QString &what) {
    throw Error(ErrorCode::InvalidArgument, QStringLiteral("%1: %2").arg(where.isEmpty() ? "value" : where, what));
}

// Rebuilds a marker with its operand in normal form, so an int increment ends up holding a
// qlonglong.
QVariant normalizeSentinel(const FieldValue &fv, const QString &where) {
    switch (fv.kind()) {
        case FieldValue::Kind::ServerTimestamp:
        case FieldValue::Kind::Delete:
            return QVariant::fromValue(fv);
        case FieldValue::Kind::Increment: {
            const ValueKind k = kindOf(fv.operand());
            if (k == ValueKind::Integer) return FieldValue::increment(fv.operand().toLongLong());
            if (k == ValueKind::Double) return FieldValue::increment(fv.operand().toDouble());
            invalid(where, QStringLiteral("an increment needs a number"));
        }
        case FieldValue::Kind::ArrayUnion:
        case FieldValue::Kind::ArrayRemove: {
            // The operand passes through the rules for ordinary lists, so its elements can be
            // neither markers nor lists.
            const QVariant list = normalizeValue(fv.operand(), where, false);
            if (kindOf(list) != ValueKind::Array) invalid(where, QStringLiteral("an array change needs a list"));
            return fv.kind() == FieldValue::Kind::ArrayUnion ? FieldValue::arrayUnion(list.toList())
                                                             : FieldValue::arrayRemove(list.toList());
        }
    }
    invalid(where, QStringLiteral("unknown marker"));
}

// Only the unsigned types that may be 64 bits wide can exceed the signed range:
// 9223372036854775807 is kept, 9223372036854775808 is refused rather than wrapped to a negative
// number. Narrower types always fit.
QVariant normalizeInteger(const QVariant &v, const QString &where) {
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
        const qulonglong u = v.toULongLong();
        if (u > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max()))
            invalid(where, QStringLiteral("integer beyond 64-bit signed range"));
    }
    return QVariant::fromValue(v.toLongLong());
}

}  // namespace

// After this, integers are qlonglong, floats are double, string lists are QVariantList and hashes
// are QVariantMap, at every depth. `where` grows on the way down, as in "items[0].price", and
// serves the messages.
QVariant normalizeValue(const QVariant &v, const QString &where, bool allowSentinels) {
    switch (kindOf(v)) {
        case ValueKind::Null:
            return nullValue();
        case ValueKind::Bool:
            return QVariant(v.toBool());
        case ValueKind::Integer:
            return normalizeInteger(v, where);
        case ValueKind::Double:
            return QVariant(v.toDouble());
        case ValueKind::String:
            return v;
        case ValueKind::Bytes:
            return v;
        case ValueKind::Timestamp: {
            const auto ts = v.value<Timestamp>();
            // Timestamps compare by seconds first and nanoseconds second, which matches time order
            // only while nanoseconds stay within one second.
            if (ts.nanoseconds < 0 || ts.nanoseconds > 999'999'999) invalid(where, QStringLiteral("bad nanoseconds"));
            return v;
        }
        case ValueKind::Array: {
            QVariantList out;
            const QVariantList in = v.toList();
            out.reserve(in.size());
            for (qsizetype i = 0; i < in.size(); ++i) {
                const QVariant &e = in[i];
                if (kindOf(e) == ValueKind::Sentinel)
                    invalid(where, QStringLiteral("markers cannot sit inside a list"));
                // Only a list directly inside a list is refused; a list in a map in a list passes.
                if (kindOf(e) == ValueKind::Array) invalid(where, QStringLiteral("lists cannot hold lists"));
                // Passing false reaches through maps as well, so a marker in a map inside a list
                // is refused too, whatever the caller allowed.
                out.append(normalizeValue(e, where + QStringLiteral("[%1]").arg(i), false));
            }
            return out;
        }
        case ValueKind::Map: {
            QVariantMap in;
            if (v.typeId() == QMetaType::QVariantHash) {
                const QVariantHash h = v.toHash();
                for (auto it = h.begin(); it != h.end(); ++it) in.insert(it.key(), it.value());
            } else {
                in = v.toMap();
            }
            return normalizeMap(in, where, allowSentinels);
        }
        case ValueKind::Sentinel:
            if (!allowSentinels) invalid(where, QStringLiteral("a marker is not allowed here"));
            // from() cannot return nullptr here, since kindOf() reported Sentinel from the same
            // type test.
            return normalizeSentinel(*FieldValue::from(v), where);
        case ValueKind::Unsupported:
            break;
    }
    invalid(where, QStringLiteral("unsupported value type %1").arg(QString::fromLatin1(v.typeName())));
}

// Names stay as given, apart from the empty one, which is refused. The result is a new map; `m` is
// not changed.
QVariantMap normalizeMap(const QVariantMap &m, const QString &where, bool allowSentinels) {
    QVariantMap out;
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (it.key().isEmpty()) invalid(where, QStringLiteral("empty field name"));
        const QString sub = where.isEmpty() ? it.key() : where + QLatin1Char('.') + it.key();
        out.insert(it.key(), normalizeValue(it.value(), sub, allowSentinels));
    }
    return out;
}

// The rank that orders values of different types, so any boolean sorts before any number. Integers
// and doubles share rank 2 and are compared by amount. compareValues() switches on these numbers,
// so both must change together.
int typeClassOf(const QVariant &v) {
    switch (kindOf(v)) {
        case ValueKind::Null:
            return 0;
        case ValueKind::Bool:
            return 1;
        case ValueKind::Integer:
        case ValueKind::Double:
            return 2;
        case ValueKind::Timestamp:
            return 3;
        case ValueKind::String:
            return 4;
        case ValueKind::Bytes:
            return 5;
        case ValueKind::Array:
            return 6;
        case ValueKind::Map:
            return 7;
        case ValueKind::Sentinel:
        case ValueKind::Unsupported:
            return 8;
    }
    return 8;
}

namespace {

// Three-way result from "<" alone; two values where neither is less give 0.
template <typename T>
int cmp(const T &a, const T &b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// NaN sorts before the other doubles and equals itself. Without this, cmp() would call NaN equal
// to each number, and the order would no longer be consistent.
int compareDoubles(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
    return cmp(a, b);
}

// An integer against a double, exactly (no rounding of large integers).
int compareIntDouble(qlonglong i, double d) {
    // NaN is below integers too, in line with compareDoubles().
    if (std::isnan(d)) return 1;
    // The two bounds are -2^63 and 2^63; past them the cast below would be undefined. -2^63 itself
    // fits and goes on.
    if (d >= 9223372036854775808.0) return -1;
    if (d < -9223372036854775808.0) return 1;
    // Comparing with the floor stays exact: 9007199254740993 against 9007199254740992.0 gives 1,
    // where a cast to double would make them equal. For 5 against 5.5 the floors match and the
    // dropped fraction gives -1; for -5 against -5.5 the floor is -6, which gives 1.
    const double fl = std::floor(d);
    const auto di = static_cast<qlonglong>(fl);
    if (i != di) return cmp(i, di);
    return fl < d ? -1 : 0;
}

int compareNumbers(const QVariant &a, const QVariant &b) {
    const bool ai = kindOf(a) == ValueKind::Integer, bi = kindOf(b) == ValueKind::Integer;
    if (ai && bi) return cmp(a.toLongLong(), b.toLongLong());
    if (!ai && !bi) return compareDoubles(a.toDouble(), b.toDouble());
    if (ai) return compareIntDouble(a.toLongLong(), b.toDouble());
    // The arguments are swapped to put the integer first, so the sign is turned back.
    return -compareIntDouble(b.toLongLong(), a.toDouble());
}

// UTF-16 units ordered as their code points: surrogates above the rest of the BMP.
char32_t codePointRank(char16_t c) {
    // U+E000 to U+FFFF move down to 0xD800 to 0xF7FF, and surrogates move up to 0xF800 to 0xFFFF.
    // The high surrogate 0xD83D thus ranks 0xF83D, above U+FF21 at 0xF721.
    if (c >= 0xE000) return char32_t(c) - 0x800;
    if (c >= 0xD800) return char32_t(c) + 0x2000;
    return c;
}

// memcmp() compares bytes as unsigned; when one array is a prefix of the other, the shorter comes
// first.
int compareBytes(const QByteArray &a, const QByteArray &b) {
    const int c = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
    if (c != 0) return c < 0 ? -1 : 1;
    return cmp(a.size(), b.size());
}

// Lets a hash that was not normalized compare like a map, with its keys in sorted order.
QVariantMap asMap(const QVariant &v) {
    if (v.typeId() == QMetaType::QVariantHash) {
        QVariantMap m;
        const QVariantHash h = v.toHash();
        for (auto it = h.begin(); it != h.end(); ++it) m.insert(it.key(), it.value());
        return m;
    }
    return v.toMap();
}

}  // namespace

// Returns -1, 0 or 1. A 0 does not mean the same stored value: 1 and 1.0 compare as 0 here, yet
// valuesEqual() tells them apart.
int compareValues(const QVariant &a, const QVariant &b) {
    const int ca = typeClassOf(a), cb = typeClassOf(b);
    if (ca != cb) return cmp(ca, cb);
    switch (ca) {
        case 0:
            return 0;
        case 1:
            return cmp(a.toBool(), b.toBool());
        case 2:
            return compareNumbers(a, b);
        case 3:
            return cmp(a.value<Timestamp>(), b.value<Timestamp>());
        case 4:
            return compareTexts(a.toString(), b.toString());
        case 5:
            return compareBytes(a.toByteArray(), b.toByteArray());
        // The first differing element decides, then the length: [1, 2] is below [1, 3], and [1] is
        // below [1, 0].
        case 6: {
            const QVariantList la = a.toList(), lb = b.toList();
            for (qsizetype i = 0; i < std::min(la.size(), lb.size()); ++i)
                if (const int c = compareValues(la[i], lb[i])) return c;
            return cmp(la.size(), lb.size());
        }
        case 7: {
            // Keys in UTF-8 order, then each key with its value.
            const QVariantMap ma = asMap(a), mb = asMap(b);
            // QVariantMap orders its keys by UTF-16 units, which puts surrogate pairs below U+E000
            // to U+FFFF, so the keys are sorted again by their bytes.
            auto sortedKeys = [](const QVariantMap &m) {
                QList<QByteArray> keys;
                for (auto it = m.begin(); it != m.end(); ++it) keys.append(it.key().toUtf8());
                std::sort(keys.begin(), keys.end(),
                          [](const QByteArray &x, const QByteArray &y) { return compareBytes(x, y) < 0; });
                return keys;
            };
            const auto ka = sortedKeys(ma), kb = sortedKeys(mb);
            // A differing key decides before any later value is looked at: {a: 1, b: 2} is below
            // {a: 1, c: 0} because "b" is below "c". If all shared positions match, the map with
            // fewer keys comes first.
            for (qsizetype i = 0; i < std::min(ka.size(), kb.size()); ++i) {
                if (const int c = compareBytes(ka[i], kb[i])) return c;
                if (const int c = compareValues(ma.value(QString::fromUtf8(ka[i])), mb.value(QString::fromUtf8(kb[i]))))
                    return c;
            }
            return cmp(ka.size(), kb.size());
        }
        default:
            return 0;
    }
}

// Gives the order of the UTF-8 bytes without encoding. The first differing unit is enough, because
// codePointRank() already places surrogates above the other units.
int compareTexts(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y) return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    return cmp(a.size(), b.size());
}

// Kinds must match first, so 1 and 1.0 differ, also deep inside lists and maps.
bool valuesEqual(const QVariant &a, const QVariant &b) {
    const ValueKind ka = kindOf(a), kb = kindOf(b);
    if (ka != kb) return false;
    switch (ka) {
        case ValueKind::Double: {
            const double x = a.toDouble(), y = b.toDouble();
            // NaN counts as equal to NaN, unlike with "==", so a value holding one still equals
            // its own copy.
            return (std::isnan(x) && std::isnan(y)) || x == y;
        }
        case ValueKind::Array: {
            const QVariantList la = a.toList(), lb = b.toList();
            if (la.size() != lb.size()) return false;
            for (qsizetype i = 0; i < la.size(); ++i)
                if (!valuesEqual(la[i], lb[i])) return false;
            return true;
        }
        case ValueKind::Map:
            return mapsEqual(asMap(a), asMap(b));
        case ValueKind::Sentinel:
            // Markers need their own test of kind and operand, as compareValues() returns 0 for
            // any two of them.
            return *FieldValue::from(a) == *FieldValue::from(b);
        default:
            return compareValues(a, b) == 0;
    }
}

// Both maps iterate in key order, so equal maps line up entry by entry. The size test comes first
// because the loop watches only the end of `a`.
bool mapsEqual(const QVariantMap &a, const QVariantMap &b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia.key() != ib.key() || !valuesEqual(ia.value(), ib.value())) return false;
    return true;
}

}  // namespace cloud

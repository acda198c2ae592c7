/*
 * Turns a value into bytes that sort as the values do, so plain byte comparison can serve a field
 * index. A key opens with a byte for the type class, and appendValue adds a payload that depends
 * on the kind, calling itself for the contents of lists and maps. indexEntries walks a document
 * and builds its keys through indexKey, while classStartKey and classEndKey bound the keys of one
 * class.
 */
#include "cloud/engine/index_key.h"

#include "cloud/value/timestamp.h"
#include "cloud/value/value.h"

#include <QList>

#include <cmath>
#include <cstring>

namespace cloud::engine {

namespace {

constexpr qsizetype kMaxIndexKeyBytes = 256;

char classByte(const QVariant &v) {
    return char(0x10 + 0x10 * typeClassOf(v));
}

void appendBigEndian(QByteArray &out, quint64 bits, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(char((bits >> (8 * i)) & 0xff));
}

void appendDouble(QByteArray &out, double d) {
    // Eight zero bytes put NaN before negative infinity, whose key starts with 00 0f.
    if (std::isnan(d)) {
        appendBigEndian(out, 0, 8);
        return;
    }
    if (d == 0) d = 0;  // -0 and 0 share a key
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    // Positive numbers get the top bit set and negative ones have all bits flipped, so that below
    // zero larger magnitudes sort earlier: 1.0 goes from 3ff0... to bff0..., and -1.0 from bff0...
    // to 400f....
    bits = (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
    appendBigEndian(out, bits, 8);
}

// Inside lists and maps texts end with 00 01 and their zero bytes become 00 ff, so a
// shorter text sorts first and nothing after it can break the order.
void appendEscaped(QByteArray &out, const QByteArray &raw) {
    for (char c : raw) {
        out.append(c);
        if (c == 0) out.append(char(0xff));
    }
    out.append(char(0));
    out.append(char(1));
}

void appendValue(QByteArray &out, const QVariant &v, bool nested) {
    out.append(classByte(v));
    switch (kindOf(v)) {
        case ValueKind::Null:
            break;
        case ValueKind::Bool:
            out.append(v.toBool() ? char(1) : char(0));
            break;
        case ValueKind::Integer:
            appendDouble(out, double(v.toLongLong()));
            break;
        case ValueKind::Double:
            appendDouble(out, v.toDouble());
            break;
        case ValueKind::Timestamp: {
            const auto ts = v.value<Timestamp>();
            // Flipping the sign bit puts negative seconds first: -1 becomes 7fff..., 0 becomes
            // 8000....
            appendBigEndian(out, quint64(ts.seconds) ^ 0x8000000000000000ull, 8);
            appendBigEndian(out, quint64(ts.nanoseconds), 4);
            break;
        }
        case ValueKind::String:
            if (nested)
                appendEscaped(out, v.toString().toUtf8());
            else
                out.append(v.toString().toUtf8());
            break;
        case ValueKind::Bytes:
            if (nested)
                appendEscaped(out, v.toByteArray());
            else
                out.append(v.toByteArray());
            break;
        case ValueKind::Array:
            for (const auto &e : v.toList()) appendValue(out, e, true);
            out.append(char(0));
            break;
        case ValueKind::Map: {
            const QVariantMap m = v.toMap();
            QList<QByteArray> keys;
            for (auto it = m.begin(); it != m.end(); ++it) keys.append(it.key().toUtf8());
            // QVariantMap sorts by UTF-16 units, which differs from UTF-8 byte order for
            // characters above U+FFFF, so the keys are sorted again.
            std::sort(keys.begin(), keys.end());
            for (const auto &k : keys) {
                appendEscaped(out, k);
                appendValue(out, m.value(QString::fromUtf8(k)), true);
            }
            out.append(char(0));
            break;
        }
        default:
            break;
    }
}

void collect(const QVariantMap &m, const QString &prefix, std::vector<std::pair<QString, QByteArray>> &out) {
    for (auto it = m.begin(); it != m.end(); ++it) {
        const QString field = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        // A nested map gets a key of its own as well as one for each field in it: {a: {b: 1}}
        // gives a and a.b. Lists are not entered.
        out.emplace_back(field, indexKey(it.value()));
        if (it.value().typeId() == QMetaType::QVariantMap) collect(it.value().toMap(), field, out);
    }
}

}  // namespace

QByteArray indexKey(const QVariant &value) {
    QByteArray out;
    appendValue(out, value, false);
    // Cutting keys keeps their order (values that differ only further on share a key and
    // are told apart by the exact check), and keeps a bill's list of lines from bloating the index.
    if (out.size() > kMaxIndexKeyBytes) out.truncate(kMaxIndexKeyBytes);
    return out;
}

QByteArray classStartKey(const QVariant &value) {
    return QByteArray(1, classByte(value));
}
QByteArray classEndKey(const QVariant &value) {
    // Classes lie 0x10 apart, so one more than the class byte is past the keys of this class and
    // still before the next: class 2 runs from 0x30 up to 0x31.
    return QByteArray(1, char(classByte(value) + 1));
}

std::vector<std::pair<QString, QByteArray>> indexEntries(const QVariantMap &data) {
    std::vector<std::pair<QString, QByteArray>> out;
    collect(data, QString(), out);
    return out;
}

}  // namespace cloud::engine

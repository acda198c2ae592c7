/*
 * Measures document data against the bounds in the header. checkDocument() walks the tree once
 * with a Tally, whose value() and map() call each other, and throws at the first bound passed.
 * storedBytes(), fieldCount() and fieldsAtMost() report a result instead of refusing. The two
 * groups count fields differently: array elements count for the second and not for Tally.
 * Tally::value() and valueBytes() must keep the same size per kind, or the checked and the
 * reported size of a document drift apart.
 */
#include "cloud/value/document_limits.h"

#include "cloud/value/error.h"
#include "cloud/value/value.h"

#include <limits>

namespace cloud::limits {

namespace {

[[noreturn]] void tooLarge(const QString &path, const QString &what) {
    throw Error(ErrorCode::InvalidArgument, QStringLiteral("%1: %2").arg(path, what));
}

}  // namespace

// Counts without building the encoded bytes. A surrogate pair is one code point of 4 bytes, so
// both units are consumed together; a lone surrogate falls through to 3.
qint64 utf8Size(const QString &text) {
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

namespace {

// Walks a value once, counting its size as stored (text and bytes plus a byte, numbers eight).
struct Tally {
    // Held by reference, so a Tally must not outlive the path it was built with.
    const QString &path;
    // Running totals for the whole document, shared by the recursion and not lowered on the way
    // back up.
    qint64 bytes = 0;
    int fields = 0;

    // `prefix`: bytes of the field path down to here (0 at the top).
    void value(const QVariant &v, int depth, qint64 prefix) {
        // Tested before going deeper, which also bounds the recursion. A top-level field has depth
        // 1 and a field of a map inside it depth 2; depth 20 passes, 21 throws.
        if (depth > kMaxDepth) tooLarge(path, QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
        switch (kindOf(v)) {
            case ValueKind::Null:
            case ValueKind::Bool:
                bytes += 1;
                break;
            case ValueKind::Integer:
            case ValueKind::Double:
            case ValueKind::Timestamp:
            case ValueKind::Sentinel:
                bytes += 8;
                break;
            case ValueKind::String:
                bytes += utf8Size(v.toString()) + 1;
                break;
            case ValueKind::Bytes:
                bytes += v.toByteArray().size() + 1;
                break;
            case ValueKind::Array: {
                const QVariantList list = v.toList();
                // Elements go one level deeper but add no name to the path: "price" in a map
                // inside the list "items" has the path "items.price", 5 + 1 + 5 = 11 bytes.
                for (const auto &e : list) value(e, depth + 1, prefix);
                break;
            }
            case ValueKind::Map:
                map(v.toMap(), depth + 1, prefix);
                break;
            // Adds no bytes; refusing such a value is left to normalizeValue().
            case ValueKind::Unsupported:
                break;
        }
        // Runs after each value, when the name in front of it is already added. Exactly 1,048,576
        // bytes pass, one more throws.
        if (bytes > kMaxDocumentBytes) tooLarge(path, QStringLiteral("larger than %1 bytes").arg(kMaxDocumentBytes));
    }

    void map(const QVariantMap &m, int depth, qint64 prefix) {
        // The cap keeps the cast and the sum within int: `fields` is at most 20,000 here, so it
        // can reach 40,001 at most. Testing before the loop refuses a very wide map without
        // visiting its entries.
        fields += int(std::min<qsizetype>(m.size(), kMaxFields + 1));
        if (fields > kMaxFields) tooLarge(path, QStringLiteral("more than %1 fields").arg(kMaxFields));
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            const QString &name = it.key();
            if (name.contains(QChar(0))) tooLarge(path, QStringLiteral("a field name holds a NUL"));
            const qint64 nameBytes = utf8Size(name);
            if (nameBytes > kMaxFieldNameBytes)
                tooLarge(path, QStringLiteral("a field name is longer than %1 bytes").arg(kMaxFieldNameBytes));
            // The extra 1 is the joining dot, absent at the top: "customer.phone" takes 8 + 1 + 5
            // = 14 bytes.
            const qint64 fieldPath = prefix + (prefix > 0 ? 1 : 0) + nameBytes;
            if (fieldPath > kMaxFieldPathBytes)
                tooLarge(path, QStringLiteral("a field path is longer than %1 bytes").arg(kMaxFieldPathBytes));
            bytes += nameBytes + 1;
            value(it.value(), depth, fieldPath);
        }
    }
};

}  // namespace

void checkDocument(const QString &path, const QVariantMap &data) {
    Tally tally{path};
    tally.map(data, 1, 0);
}

namespace {

// Declared ahead because it and takeMapFields() call each other.
bool takeFields(const QVariant &v, qint64 &left);

// Takes the fields of `data` at every depth (elements of arrays counted as fields) from `left`;
// false as soon as more were found than it held, so a bound is answered without counting past it.
bool takeMapFields(const QVariantMap &data, qint64 &left) {
    // Each entry costs one before its contents are looked at. On failure `left` stays at -1, and
    // the false result passes straight up through all levels.
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        if (--left < 0 || !takeFields(it.value(), left)) return false;
    return true;
}

bool takeFields(const QVariant &v, qint64 &left) {
    switch (kindOf(v)) {
        case ValueKind::Map:
            return takeMapFields(v.toMap(), left);
        case ValueKind::Array:
            for (const QVariant &e : v.toList())
                if (--left < 0 || !takeFields(e, left)) return false;
            return true;
        default:
            return true;
    }
}

}  // namespace

namespace {

// Follows the same size rule as Tally::value(), without its limits; maps go back through
// storedBytes() so that their names are counted.
qint64 valueBytes(const QVariant &v) {
    switch (kindOf(v)) {
        case ValueKind::Null:
        case ValueKind::Bool:
            return 1;
        case ValueKind::String:
            return utf8Size(v.toString()) + 1;
        case ValueKind::Bytes:
            return v.toByteArray().size() + 1;
        case ValueKind::Array: {
            qint64 n = 0;
            for (const QVariant &e : v.toList()) n += valueBytes(e);
            return n;
        }
        case ValueKind::Map:
            return storedBytes(v.toMap());
        case ValueKind::Unsupported:
            return 0;
        default:
            return 8;
    }
}

}  // namespace

qint64 storedBytes(const QVariantMap &data) {
    qint64 n = 0;
    for (auto it = data.cbegin(); it != data.cend(); ++it) n += utf8Size(it.key()) + 1 + valueBytes(it.value());
    return n;
}

// Starts from the largest qint64 so the allowance cannot run out, then reads the count from what
// was used up.
qint64 fieldCount(const QVariantMap &data) {
    constexpr qint64 kUnbounded = std::numeric_limits<qint64>::max();
    qint64 left = kUnbounded;
    takeMapFields(data, left);
    return kUnbounded - left;
}

// For {a: 1, b: [1, 2]} and `most` 3, a and b leave 1, the first element leaves 0 and the second
// goes below zero, so the answer is false; with 4 it is true.
bool fieldsAtMost(const QVariantMap &data, qint64 most) {
    qint64 left = most;
    return takeMapFields(data, left);
}

// `what` is the caller's word for the id and appears just in the message. The limit is in UTF-8
// bytes, not characters.
void checkId(const QString &id, const char *what) {
    if (id.isEmpty()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("empty %1").arg(QLatin1String(what)));
    if (id.contains(QChar(0)))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("%1 holds a NUL").arg(QLatin1String(what)));
    if (utf8Size(id) > kMaxIdBytes)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("%1 is longer than %2 bytes").arg(QLatin1String(what)).arg(kMaxIdBytes));
}

}  // namespace cloud::limits

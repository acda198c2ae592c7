/*
 * Turns QVariant values into CBOR and back, for whole documents and for chosen fields of one.
 * Encoding rests on write(), which recurses through lists and maps; toCbor builds plain scalars
 * directly and parses write's bytes for the rest. Decoding rests on fromCbor, which decodeMap
 * applies to a whole document and decodeFields to the named fields. Timestamps and field markers
 * travel as tagged arrays of two elements, so write and fromCbor must agree on the tags and the
 * order of elements.
 */
#include "cloud/value/codec.h"

#include "cloud/value/error.h"
#include "cloud/value/field_value.h"
#include "cloud/value/timestamp.h"
#include "cloud/value/value.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>

namespace cloud::codec {

namespace {
// These numbers are part of the stored form: after a change, fromCbor would throw on values
// written under the old ones.
constexpr QCborTag kTimestampTag = QCborTag(40001);
constexpr QCborTag kMarkerTag = QCborTag(40002);
}  // namespace

namespace {

// Being noreturn lets toCbor end with this call instead of a return value.
[[noreturn]] void unsupported(const QVariant &v) {
    throw Error(ErrorCode::InvalidArgument, QStringLiteral("unsupported value type %1").arg(v.typeName()));
}

// Streams the value out in one pass: building a QCborMap key by key costs a search per key,
// which makes a wide document quadratic.
void write(QCborStreamWriter &out, const QVariant &v) {
    switch (kindOf(v)) {
        case ValueKind::Null:
            out.append(nullptr);
            return;
        case ValueKind::Bool:
            out.append(v.toBool());
            return;
        case ValueKind::Integer:
            out.append(qint64(v.toLongLong()));
            return;
        case ValueKind::Double:
            out.append(v.toDouble());
            return;
        case ValueKind::String:
            out.append(v.toString());
            return;
        case ValueKind::Bytes:
            out.append(v.toByteArray());
            return;
        case ValueKind::Timestamp: {
            const auto ts = v.value<Timestamp>();
            // A tag applies to the item that follows it, so it must come right before the array. 5
            // seconds and 7 nanoseconds become tag 40001 on [5, 7].
            out.append(kTimestampTag);
            out.startArray(2);
            out.append(qint64(ts.seconds));
            out.append(qint64(ts.nanoseconds));
            out.endArray();
            return;
        }
        case ValueKind::Array: {
            const QVariantList list = v.toList();
            // The length is announced first, so exactly that many elements must follow. For a map
            // it counts pairs: two entries are startMap(2) and four appended items.
            out.startArray(quint64(list.size()));
            for (const auto &e : list) write(out, e);
            out.endArray();
            return;
        }
        case ValueKind::Map: {
            const QVariantMap map = v.toMap();
            out.startMap(quint64(map.size()));
            // QVariantMap iterates in key order, so keys are written sorted, which is what makes
            // the insert in fromCbor cheap.
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                out.append(it.key());
                write(out, it.value());
            }
            out.endMap();
            return;
        }
        case ValueKind::Sentinel: {
            const FieldValue *fv = FieldValue::from(v);
            out.append(kMarkerTag);
            out.startArray(2);
            // The kind is stored as its enum number, so renumbering FieldValue::Kind would change
            // the meaning of markers already written. The operand goes through write again and may
            // itself be a list or a map.
            out.append(qint64(fv->kind()));
            write(out, fv->operand());
            out.endArray();
            return;
        }
        case ValueKind::Unsupported:
            break;
    }
    unsupported(v);
}

QByteArray bytesOf(const QVariant &v) {
    QByteArray bytes;
    QCborStreamWriter out(&bytes);
    write(out, v);
    return bytes;
}

}  // namespace

QCborValue toCbor(const QVariant &v) {
    // Two steps: the first takes the containers and turns away unsupported values, the second
    // handles the scalars, for which no bytes need to be written and parsed.
    switch (kindOf(v)) {
        case ValueKind::Array:
        case ValueKind::Map:
        case ValueKind::Sentinel:
            // Parsing appends without searching, so the tree is built in one pass.
            return QCborValue::fromCbor(bytesOf(v));
        case ValueKind::Unsupported:
            unsupported(v);
        default:
            break;
    }
    switch (kindOf(v)) {
        case ValueKind::Null:
            return QCborValue(nullptr);
        case ValueKind::Bool:
            return QCborValue(v.toBool());
        case ValueKind::Integer:
            return QCborValue(v.toLongLong());
        case ValueKind::Double:
            return QCborValue(v.toDouble());
        case ValueKind::String:
            return QCborValue(v.toString());
        case ValueKind::Bytes:
            return QCborValue(v.toByteArray());
        case ValueKind::Timestamp:
            // Goes through bytes although it is no container, so that the tagged form of a
            // timestamp is written in one place, write().
            return QCborValue::fromCbor(bytesOf(v));
        default:
            break;
    }
    unsupported(v);
}

// The inverse of write, but not strict about nulls: undefined also reads as null. A type without a
// case, such as another simple value, ends in the error at the bottom.
QVariant fromCbor(const QCborValue &c) {
    switch (c.type()) {
        case QCborValue::Null:
        case QCborValue::Undefined:
            return nullValue();
        case QCborValue::False:
            return QVariant(false);
        case QCborValue::True:
            return QVariant(true);
        case QCborValue::Integer:
            return QVariant::fromValue(qlonglong(c.toInteger()));
        case QCborValue::Double:
            return QVariant(c.toDouble());
        case QCborValue::String:
            return QVariant(c.toString());
        case QCborValue::ByteArray:
            return QVariant(c.toByteArray());
        case QCborValue::Array: {
            QVariantList out;
            for (const auto &e : c.toArray()) out.append(fromCbor(e));
            return out;
        }
        case QCborValue::Map: {
            QVariantMap out;
            // The end position given to insert is just a hint: keys in another order still land in
            // the right place, at the cost of a search.
            const QCborMap m = c.toMap();
            // Keys come in order when this end wrote them: each insert at the end is then constant.
            for (auto it = m.constBegin(); it != m.constEnd(); ++it)
                out.insert(out.cend(), it.key().toString(), fromCbor(it.value()));
            return out;
        }
        case QCborValue::Tag: {
            // A tagged value that is no array gives an empty one here, so it fails both size tests
            // and ends as unreadable instead of being indexed.
            const QCborArray a = c.taggedValue().toArray();
            if (c.tag() == kTimestampTag && a.size() == 2)
                return QVariant::fromValue(Timestamp{a[0].toInteger(), int32_t(a[1].toInteger())});
            if (c.tag() == kMarkerTag && a.size() == 2) {
                const QVariant operand = fromCbor(a[1]);
                // The number comes from stored bytes and may match no kind; the switch then falls
                // through to the error below.
                switch (FieldValue::Kind(a[0].toInteger())) {
                    case FieldValue::Kind::ServerTimestamp:
                        return FieldValue::serverTimestamp();
                    case FieldValue::Kind::Delete:
                        return FieldValue::deleteField();
                    case FieldValue::Kind::Increment:
                        // Keeps the number type across storage: an increment by 3 comes back as an
                        // integer, one by 3.0 as a double.
                        return kindOf(operand) == ValueKind::Integer ? FieldValue::increment(operand.toLongLong())
                                                                     : FieldValue::increment(operand.toDouble());
                    case FieldValue::Kind::ArrayUnion:
                        return FieldValue::arrayUnion(operand.toList());
                    case FieldValue::Kind::ArrayRemove:
                        return FieldValue::arrayRemove(operand.toList());
                }
            }
            break;
        }
        default:
            break;
    }
    throw Error(ErrorCode::Internal, QStringLiteral("unreadable stored value"));
}

QByteArray encodeMap(const QVariantMap &m) {
    return bytesOf(m);
}

QVariantMap decodeMap(const QByteArray &bytes) {
    QCborParserError err;
    const QCborValue c = QCborValue::fromCbor(bytes, &err);
    // Both tests are needed: a lone number is well-formed CBOR but no document, and toMap would
    // quietly make an empty map of it.
    if (err.error != QCborError::NoError || !c.isMap())
        throw Error(ErrorCode::Internal, QStringLiteral("unreadable stored document"));
    return fromCbor(c).toMap();
}

// Walks the top level of a document and builds just the named values, which spares decoding the
// rest. A name the document lacks is simply absent from the result, not an error.
QVariantMap decodeFields(const QByteArray &bytes, const QSet<QString> &names) {
    const Error unreadable(ErrorCode::Internal, QStringLiteral("unreadable stored document"));
    QCborStreamReader in(bytes);
    if (!in.isMap() || !in.enterContainer()) throw unreadable;
    QVariantMap out;
    while (in.lastError() == QCborError::NoError && in.hasNext()) {
        if (!in.isString()) throw unreadable;
        QString key;
        auto chunk = in.readString();
        // CBOR text may come in several chunks. Reading goes on until the status is no longer Ok,
        // which also moves the reader past the key and onto its value.
        while (chunk.status == QCborStreamReader::Ok) {
            key += chunk.data;
            chunk = in.readString();
        }
        if (chunk.status == QCborStreamReader::Error) throw unreadable;
        if (names.contains(key)) {
            // Reads the complete value, tags and nested items included, and leaves the reader at
            // the next key.
            out.insert(key, fromCbor(QCborValue::fromCbor(in)));
            continue;
        }
        // A tag is an item of its own: the value it marks follows it.
        while (in.isTag())
            if (!in.next()) throw unreadable;
        // One next() passes over a whole array or map, but not over a tag and its value together.
        // Skipping a timestamp takes two calls: the tag in the loop above, its array here.
        // Otherwise the array would be taken for the next key and refused.
        if (!in.next()) throw unreadable;
    }
    // hasNext also turns false on broken input, so the error state is checked before the end of
    // the loop counts as the end of the map.
    if (in.lastError() != QCborError::NoError || !in.leaveContainer()) throw unreadable;
    return out;
}

}  // namespace cloud::codec

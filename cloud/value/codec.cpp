#include "cloud/value/codec.h"

#include "cloud/value/error.h"
#include "cloud/value/field_value.h"
#include "cloud/value/timestamp.h"
#include "cloud/value/value.h"

#include <QCborArray>
#include <QCborMap>

namespace cloud::codec {

namespace {
constexpr QCborTag kTimestampTag = QCborTag(40001);
constexpr QCborTag kMarkerTag = QCborTag(40002);
}  // namespace

QCborValue toCbor(const QVariant &v) {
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
        case ValueKind::Timestamp: {
            const auto ts = v.value<Timestamp>();
            return QCborValue(kTimestampTag, QCborArray{qint64(ts.seconds), qint64(ts.nanoseconds)});
        }
        case ValueKind::Array: {
            QCborArray a;
            for (const auto &e : v.toList()) a.append(toCbor(e));
            return a;
        }
        case ValueKind::Map: {
            QCborMap m;
            const QVariantMap in = v.toMap();
            for (auto it = in.begin(); it != in.end(); ++it) m.insert(it.key(), toCbor(it.value()));
            return m;
        }
        case ValueKind::Sentinel: {
            const FieldValue *fv = FieldValue::from(v);
            return QCborValue(kMarkerTag, QCborArray{int(fv->kind()), toCbor(fv->operand())});
        }
        case ValueKind::Unsupported:
            break;
    }
    throw Error(ErrorCode::InvalidArgument, QStringLiteral("unsupported value type %1").arg(v.typeName()));
}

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
            const QCborMap m = c.toMap();
            for (auto it = m.begin(); it != m.end(); ++it) out.insert(it.key().toString(), fromCbor(it.value()));
            return out;
        }
        case QCborValue::Tag: {
            const QCborArray a = c.taggedValue().toArray();
            if (c.tag() == kTimestampTag && a.size() == 2)
                return QVariant::fromValue(Timestamp{a[0].toInteger(), int32_t(a[1].toInteger())});
            if (c.tag() == kMarkerTag && a.size() == 2) {
                const QVariant operand = fromCbor(a[1]);
                switch (FieldValue::Kind(a[0].toInteger())) {
                    case FieldValue::Kind::ServerTimestamp:
                        return FieldValue::serverTimestamp();
                    case FieldValue::Kind::Delete:
                        return FieldValue::deleteField();
                    case FieldValue::Kind::Increment:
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
    return toCbor(m).toCbor();
}

QVariantMap decodeMap(const QByteArray &bytes) {
    QCborParserError err;
    const QCborValue c = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError || !c.isMap())
        throw Error(ErrorCode::Internal, QStringLiteral("unreadable stored document"));
    return fromCbor(c).toMap();
}

}  // namespace cloud::codec

/*
 * Converts between QVariant trees and the box store's Value trees, with one function for each
 * direction. Both switch on the type of the outermost value and call themselves for list elements
 * and map values, so one unsupported value deep inside makes the whole conversion throw. The
 * directions do not mirror each other exactly: a QList<int> goes in as a typed integer list, comes
 * back as a QVariantList of qlonglong, and would go in again as a general list.
 */
#include "core/database/box/box_variant.h"

#include "core/database/box/box_codec.h"

#include <QDateTime>
#include <QVariantHash>

#include <algorithm>

namespace box {

namespace {

// The copy by iterator range converts element by element, which is how a list of int or qlonglong
// becomes one of int64_t.
template <typename From, typename To>
std::vector<To> listOf(const QVariant &variant) {
    const QList<From> list = variant.value<QList<From>>();
    return std::vector<To>(list.begin(), list.end());
}

// As is the type each QVariant ends up holding. On some platforms int64_t is long, so list
// integers are cast to qlonglong to match what toVariant returns for a single integer.
template <typename T, typename As = T>
QVariantList variantList(const std::vector<T> &list) {
    QVariantList out;
    out.reserve(qsizetype(list.size()));
    // Elements are taken by copy because std::vector<bool> yields proxy objects instead of
    // references to bool.
    for (const T element : list) out.append(QVariant::fromValue(As(element)));
    return out;
}

// QMap iterates in ascending key order, so the pairs are stored sorted by key: "b" inserted before
// "a" is still written after it.
ValueMap mapOf(const QVariantMap &map) {
    ValueMap out;
    out.reserve(std::size_t(map.size()));
    for (auto it = map.begin(); it != map.end(); ++it) out.emplace_back(Value(it.key()), fromVariant(it.value()));
    return out;
}

}  // namespace

Value fromVariant(const QVariant &variant) {
    // In Qt 6 isNull is about a missing value or a null pointer, so an empty QString passes this
    // test and is stored as text, not as absent.
    if (!variant.isValid() || variant.isNull()) return Value();
    const QMetaType type = variant.metaType();
    switch (type.id()) {
        case QMetaType::Bool:
            return Value(variant.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return Value(int64_t(variant.toLongLong()));
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong v = variant.toULongLong();
            // Value holds signed 64-bit integers. 9223372036854775807 still fits; one more leaves
            // the switch, matches none of the type tests below it and ends in the WriteError.
            if (v > qulonglong(INT64_MAX)) break;
            return Value(int64_t(v));
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return Value(variant.toDouble());
        case QMetaType::QString:
            return Value(variant.toString());
        case QMetaType::QByteArray:
            return Value(variant.toByteArray());
        case QMetaType::QStringList:
            return Value(variant.toStringList());
        case QMetaType::QVariantList: {
            ValueList out;
            for (const QVariant &element : variant.toList()) out.push_back(fromVariant(element));
            return Value(std::move(out));
        }
        case QMetaType::QVariantMap:
            return Value(mapOf(variant.toMap()));
        case QMetaType::QVariantHash: {
            // Sorted like a QVariantMap, so the same document always writes the same bytes.
            const QVariantHash hash = variant.toHash();
            QVariantMap sorted;
            for (auto it = hash.begin(); it != hash.end(); ++it) sorted.insert(it.key(), it.value());
            return Value(mapOf(sorted));
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = variant.toDateTime();
            // The instant is kept in milliseconds. The second argument is true just for Qt::UTC,
            // so a time with a fixed offset or a named zone passes false.
            return Value(DateTime::fromMillisecondsSinceEpoch(dt.toMSecsSinceEpoch(), dt.timeSpec() == Qt::UTC));
        }
        default:
            break;
    }
    // These types have no constant in QMetaType's enum to serve as a case label, so they are
    // compared as QMetaType objects after the switch.
    if (type == QMetaType::fromType<DateTime>()) return Value(variant.value<DateTime>());
    if (type == QMetaType::fromType<QList<qlonglong>>()) return Value(listOf<qlonglong, int64_t>(variant));
    if (type == QMetaType::fromType<QList<int>>()) return Value(listOf<int, int64_t>(variant));
    if (type == QMetaType::fromType<QList<double>>()) return Value(listOf<double, double>(variant));
    if (type == QMetaType::fromType<QList<bool>>()) return Value(listOf<bool, bool>(variant));
    throw WriteError(std::string("Cannot write, unknown type: ") + (type.name() ? type.name() : "?") +
                     ". Did you forget to register an adapter?");
}

QVariant toVariant(const Value &value) {
    using K = Value::Kind;
    switch (value.kind()) {
        case K::Absent:
            return QVariant();
        case K::Integer:
            return QVariant(qlonglong(value.toInteger()));
        case K::Real:
            return QVariant(value.toReal());
        case K::Flag:
            return QVariant(value.toFlag());
        case K::Text:
            return QVariant(value.toText());
        case K::Bytes:
            return QVariant(value.toBytes());
        case K::IntegerList:
            return variantList<int64_t, qlonglong>(value.toIntegerList());
        case K::RealList:
            return variantList(value.toRealList());
        case K::FlagList:
            return variantList(value.toFlagList());
        case K::TextList:
            return QVariant(value.toTextList());
        case K::List: {
            QVariantList out;
            for (const Value &element : value.toList()) out.append(toVariant(element));
            return out;
        }
        case K::Map: {
            QVariantMap out;
            for (const auto &[key, element] : value.toMap()) {
                // Integer and text keys share one string key space here, and insert replaces: if a
                // map holds both integer 7 and text "7", the later pair wins.
                if (key.kind() == K::Integer) {
                    out.insert(QString::number(key.toInteger()), toVariant(element));
                } else {
                    out.insert(key.toText("map key"), toVariant(element));
                }
            }
            return out;
        }
        case K::DateTime:
            return QVariant::fromValue(value.toDateTime());
        // Leaves the switch for the throw below, which also ends the conversion of a list or map
        // that contains the record.
        case K::Record:
            break;
    }
    throw ReadError("A stored record has no plain value form");
}

}  // namespace box

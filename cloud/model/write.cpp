/*
 * Validates writes and computes the document that each one leaves behind. checkedWrite normalizes
 * the data and rejects field deletes where they have no meaning; applyWrite then combines the data
 * with the current document. Plain values go in first while markers (delete, server time,
 * increment, array changes) are collected with their paths, and the markers are applied at the
 * end. What an increment or array change starts from is therefore whatever the plain values left
 * at its path.
 */
#include "cloud/model/write.h"

#include "cloud/value/document_limits.h"
#include "cloud/value/error.h"
#include "cloud/value/field_path.h"
#include "cloud/value/field_value.h"
#include "cloud/value/path.h"
#include "cloud/value/value.h"

#include <limits>
#include <optional>
#include <vector>

namespace cloud {

namespace {

[[noreturn]] void invalid(const QString &msg) {
    throw Error(ErrorCode::InvalidArgument, msg);
}

// Looks through nested maps only; a list is not searched.
bool containsDelete(const QVariant &v) {
    if (const FieldValue *fv = FieldValue::from(v)) return fv->kind() == FieldValue::Kind::Delete;
    if (v.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap m = v.toMap();
    for (auto it = m.begin(); it != m.end(); ++it)
        if (containsDelete(it.value())) return true;
    return false;
}

using Marker = std::pair<FieldPath, FieldValue>;

// Whether `m` holds a marker (of `kind`, when one is given) at any depth of its maps.
bool holdsMarkers(const QVariantMap &m, std::optional<FieldValue::Kind> kind = std::nullopt) {
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (const FieldValue *fv = FieldValue::from(it.value())) {
            if (!kind || fv->kind() == *kind) return true;
        } else if (it.value().typeId() == QMetaType::QVariantMap && holdsMarkers(it.value().toMap(), kind)) {
            return true;
        }
    }
    return false;
}

// Removes the markers from `m` (recursively through maps), noting where they stood.
QVariantMap stripMarkers(const QVariantMap &m, const FieldPath &at, std::vector<Marker> &markers) {
    QVariantMap out;
    for (auto it = m.begin(); it != m.end(); ++it) {
        const FieldPath p = at.child(it.key());
        if (const FieldValue *fv = FieldValue::from(it.value())) {
            markers.emplace_back(p, *fv);
        } else if (it.value().typeId() == QMetaType::QVariantMap) {
            out.insert(it.key(), stripMarkers(it.value().toMap(), p, markers));
        } else {
            out.insert(it.key(), it.value());
        }
    }
    return out;
}

// A missing or non-numeric current value counts as nothing, and the result is the operand itself.
// Two integers stay an integer; any mix with a double gives a double, as 2 and 0.5 give 2.5.
QVariant incremented(const QVariant *current, const QVariant &by) {
    const ValueKind ck = current ? kindOf(*current) : ValueKind::Null;
    if (ck != ValueKind::Integer && ck != ValueKind::Double) return by;
    if (ck == ValueKind::Integer && kindOf(by) == ValueKind::Integer) {
        qlonglong sum;
        // An overflowing sum is held at the end of the range instead of wrapping. Overflow needs
        // both numbers to have the same sign, so the sign of the operand tells which end.
        if (__builtin_add_overflow(current->toLongLong(), by.toLongLong(), &sum))
            sum = by.toLongLong() > 0 ? std::numeric_limits<qlonglong>::max() : std::numeric_limits<qlonglong>::min();
        return QVariant::fromValue(sum);
    }
    return QVariant(current->toDouble() + by.toDouble());
}

QVariant arrayChanged(const QVariant *current, const FieldValue &fv) {
    // A missing field or one that is not an array starts as an empty list, so even a removal
    // leaves an empty array there.
    QVariantList list = current && kindOf(*current) == ValueKind::Array ? current->toList() : QVariantList();
    const QVariantList elements = fv.operand().toList();
    auto contains = [](const QVariantList &l, const QVariant &v) {
        for (const auto &e : l)
            if (valuesEqual(e, v)) return true;
        return false;
    };
    if (fv.kind() == FieldValue::Kind::ArrayUnion) {
        for (const auto &e : elements)
            if (!contains(list, e)) list.append(e);
    } else {
        QVariantList kept;
        for (const auto &e : list)
            if (!contains(elements, e)) kept.append(e);
        list = kept;
    }
    return list;
}

void applyMarker(QVariantMap &doc, const FieldPath &p, const FieldValue &fv, std::optional<Timestamp> serverTime) {
    switch (fv.kind()) {
        case FieldValue::Kind::Delete:
            removeField(doc, p);
            return;
        case FieldValue::Kind::ServerTimestamp:
            // Without a server time the field is set to null rather than left out, so it is still
            // present in the result.
            setField(doc, p, serverTime ? QVariant::fromValue(*serverTime) : nullValue());
            return;
        case FieldValue::Kind::Increment:
            setField(doc, p, incremented(lookupField(doc, p), fv.operand()));
            return;
        case FieldValue::Kind::ArrayUnion:
        case FieldValue::Kind::ArrayRemove:
            setField(doc, p, arrayChanged(lookupField(doc, p), fv));
            return;
    }
}

// Merge: maps descend, everything else replaces the field whole.
void mergeInto(QVariantMap &doc, const QVariantMap &data, const FieldPath &at, std::vector<Marker> &markers) {
    for (auto it = data.begin(); it != data.end(); ++it) {
        const FieldPath p = at.child(it.key());
        if (const FieldValue *fv = FieldValue::from(it.value())) {
            markers.emplace_back(p, *fv);
        } else if (it.value().typeId() == QMetaType::QVariantMap && !it.value().toMap().isEmpty()) {
            const QVariant *existing = lookupField(doc, p);
            // A value that is not a map gives way to an empty one, so the nested fields have a map
            // to go into.
            if (!existing || existing->typeId() != QMetaType::QVariantMap) setField(doc, p, QVariantMap());
            mergeInto(doc, it.value().toMap(), p, markers);
        } else {
            setField(doc, p, it.value());
        }
    }
}

}  // namespace

bool takesServerTime(const Write &w) {
    return holdsMarkers(w.data, FieldValue::Kind::ServerTimestamp);
}

Write checkedWrite(Write w) {
    w.path = paths::checkDocument(w.path);
    switch (w.kind) {
        case Write::Kind::Set:
            // The limits are checked on the data as sent, before it is normalized.
            limits::checkDocument(w.path, w.data);
            w.data = normalizeMap(w.data, QString(), true);
            if (!w.merge) {
                for (auto it = w.data.begin(); it != w.data.end(); ++it)
                    if (containsDelete(it.value()))
                        invalid(QStringLiteral("%1: a field delete needs a merge or an update").arg(it.key()));
            }
            break;
        case Write::Kind::Update: {
            if (w.merge) invalid(QStringLiteral("an update cannot merge"));
            limits::checkDocument(w.path, w.data);
            QVariantMap out;
            for (auto it = w.data.begin(); it != w.data.end(); ++it) {
                // The keys of an update are field paths, not plain names. The parsed path is not
                // kept here; applyWrite parses the key again.
                FieldPath::parse(it.key());
                const QVariant v = normalizeValue(it.value(), it.key(), true);
                // The key "a.b" with a delete is accepted, but the key "a" with {b: delete} is
                // refused, because a map value in an update replaces the whole field.
                if (!FieldValue::from(v) && containsDelete(v))
                    invalid(QStringLiteral("%1: a field delete must stand at the top of an update").arg(it.key()));
                out.insert(it.key(), v);
            }
            w.data = out;
            break;
        }
        case Write::Kind::Delete:
            if (!w.data.isEmpty() || w.merge) invalid(QStringLiteral("a delete carries no data"));
            break;
    }
    return w;
}

// The result is the new document, or none when no document remains. An update without a base also
// gives none, so a caller that must tell it from a delete has to look at the write and the base.
std::optional<QVariantMap> applyWrite(const Write &w, const std::optional<QVariantMap> &base,
                                      std::optional<Timestamp> serverTime) {
    std::vector<Marker> markers;
    QVariantMap doc;
    switch (w.kind) {
        case Write::Kind::Delete:
            return std::nullopt;
        case Write::Kind::Set:
            if (w.merge) {
                // A merge into a missing document starts from an empty one and so creates it.
                doc = base.value_or(QVariantMap());
                mergeInto(doc, w.data, FieldPath(), markers);
            } else {
                // Without markers the data is the document as sent: the widest is not built again.
                doc = holdsMarkers(w.data) ? stripMarkers(w.data, FieldPath(), markers) : w.data;
            }
            break;
        case Write::Kind::Update:
            if (!base) return std::nullopt;
            doc = *base;
            for (auto it = w.data.begin(); it != w.data.end(); ++it) {
                const FieldPath p = FieldPath::parse(it.key());
                if (const FieldValue *fv = FieldValue::from(it.value())) {
                    markers.emplace_back(p, *fv);
                } else if (it.value().typeId() == QMetaType::QVariantMap) {
                    // The map replaces the old field before its markers run, so {stats: {n:
                    // increment 1}} over a stored n of 4 gives 1, while the key "stats.n" with the
                    // same increment gives 5.
                    setField(doc, p, stripMarkers(it.value().toMap(), p, markers));
                } else {
                    setField(doc, p, it.value());
                }
            }
            break;
    }
    // Markers must come after the loop above: a plain value written later could otherwise
    // overwrite the field a marker had just set.
    for (const auto &[p, fv] : markers) applyMarker(doc, p, fv, serverTime);
    return doc;
}

}  // namespace cloud

/*
 * Builds write markers and hides each in a QVariant, so they travel among ordinary field values
 * until from() recognises them again.
 */
#include "cloud/value/field_value.h"

namespace cloud {

QVariant FieldValue::wrap(Kind kind, QVariant operand) {
    return QVariant::fromValue(FieldValue(kind, std::move(operand)));
}

QVariant FieldValue::serverTimestamp() {
    return wrap(Kind::ServerTimestamp, {});
}
QVariant FieldValue::deleteField() {
    return wrap(Kind::Delete, {});
}
// The operand keeps its integer or double type, which normalizeValue() later relies on to choose
// the matching overload.
QVariant FieldValue::increment(qlonglong by) {
    return wrap(Kind::Increment, QVariant::fromValue(by));
}
QVariant FieldValue::increment(double by) {
    return wrap(Kind::Increment, QVariant::fromValue(by));
}
QVariant FieldValue::arrayUnion(const QVariantList &elements) {
    return wrap(Kind::ArrayUnion, elements);
}
QVariant FieldValue::arrayRemove(const QVariantList &elements) {
    return wrap(Kind::ArrayRemove, elements);
}

// Matches the exact type, with no conversion. The pointer leads into `v`, so it must not be used
// after `v` changes or dies.
const FieldValue *FieldValue::from(const QVariant &v) {
    if (v.metaType() != QMetaType::fromType<FieldValue>()) return nullptr;
    return static_cast<const FieldValue *>(v.constData());
}

}  // namespace cloud

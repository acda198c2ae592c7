#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantList>

namespace cloud {

// Markers placed inside the data of a write that the store resolves when it applies the
// write: the commit time, removal of a field, and arithmetic or set changes of the field.
class FieldValue {
public:
    enum class Kind { ServerTimestamp, Delete, Increment, ArrayUnion, ArrayRemove };

    FieldValue() = default;

    static QVariant serverTimestamp();
    static QVariant deleteField();
    static QVariant increment(int by) { return increment(static_cast<qlonglong>(by)); }
    static QVariant increment(qlonglong by);
    static QVariant increment(double by);
    static QVariant arrayUnion(const QVariantList &elements);
    static QVariant arrayRemove(const QVariantList &elements);

    // The marker a value holds, or nullptr for any ordinary value.
    static const FieldValue *from(const QVariant &v);

    Kind kind() const { return kind_; }
    // The number of an increment, the elements of an array union or removal.
    const QVariant &operand() const { return operand_; }

    bool operator==(const FieldValue &o) const { return kind_ == o.kind_ && operand_ == o.operand_; }

private:
    FieldValue(Kind kind, QVariant operand) : kind_(kind), operand_(std::move(operand)) {}
    static QVariant wrap(Kind kind, QVariant operand);

    Kind kind_ = Kind::ServerTimestamp;
    QVariant operand_;
};

}  // namespace cloud

Q_DECLARE_METATYPE(cloud::FieldValue)

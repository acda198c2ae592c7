#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace cloud {

// A field inside a document, written with dots for nested maps ("customer.phone").
// "__name__" stands for the document's own path (ordering by document).
class FieldPath {
public:
    FieldPath() = default;
    // Splits at dots; an empty text or an empty segment fails with invalid-argument.
    static FieldPath parse(const QString &dotted);
    static FieldPath fromSegments(QStringList segments);
    static FieldPath documentId();

    const QStringList &segments() const { return segments_; }
    bool isDocumentId() const;
    QString toString() const { return segments_.join(QLatin1Char('.')); }
    FieldPath child(const QString &segment) const;

    bool operator==(const FieldPath &o) const { return segments_ == o.segments_; }

private:
    QStringList segments_;
};

// The value at `path`, or nullptr when a segment is missing or a parent is not a map.
const QVariant *lookupField(const QVariantMap &data, const FieldPath &path);
// Sets the value at `path`, creating or replacing parents that are not maps.
void setField(QVariantMap &data, const FieldPath &path, const QVariant &value);
void removeField(QVariantMap &data, const FieldPath &path);

}  // namespace cloud

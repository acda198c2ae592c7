/*
 * Builds field paths and uses them to read, set or remove values in nested maps. Each walk takes
 * one segment per level and enters QVariantMap values only, so a QVariantHash counts as a plain
 * value here.
 */
#include "cloud/value/field_path.h"

#include "cloud/value/error.h"

namespace cloud {

// "a..b", ".a" and "a." each split into a list with an empty segment and are refused. A name that
// itself holds a dot cannot be written this way; it needs fromSegments().
FieldPath FieldPath::parse(const QString &dotted) {
    if (dotted.isEmpty()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("empty field path"));
    FieldPath p;
    p.segments_ = dotted.split(QLatin1Char('.'));
    for (const auto &s : p.segments_)
        if (s.isEmpty()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("bad field path \"%1\"").arg(dotted));
    return p;
}

// Takes the segments unchecked, so empty ones or an empty list are the caller's concern.
FieldPath FieldPath::fromSegments(QStringList segments) {
    FieldPath p;
    p.segments_ = std::move(segments);
    return p;
}

FieldPath FieldPath::documentId() {
    return fromSegments({QStringLiteral("__name__")});
}

bool FieldPath::isDocumentId() const {
    return segments_.size() == 1 && segments_.front() == QLatin1String("__name__");
}

FieldPath FieldPath::child(const QString &segment) const {
    FieldPath p = *this;
    p.segments_.append(segment);
    return p;
}

// The result points into `data` itself and holds only while `data` is neither changed nor
// destroyed. An empty path gives nullptr.
const QVariant *lookupField(const QVariantMap &data, const FieldPath &path) {
    const QVariantMap *level = &data;
    const auto &segs = path.segments();
    for (qsizetype i = 0; i < segs.size(); ++i) {
        auto it = level->constFind(segs[i]);
        if (it == level->constEnd()) return nullptr;
        if (i + 1 == segs.size()) return &*it;
        if (it->typeId() != QMetaType::QVariantMap) return nullptr;
        // Reads the nested map in place; toMap() would return a temporary that the returned
        // pointer could not point into.
        level = static_cast<const QVariantMap *>(it->constData());
    }
    return nullptr;
}

namespace {

void setAt(QVariantMap &level, const QStringList &segs, qsizetype i, const QVariant &value) {
    if (i + 1 == segs.size()) {
        level.insert(segs[i], value);
        return;
    }
    // operator[] adds an invalid value for a missing name, which then starts as an empty map like
    // any other parent that is not a map. Setting "a.b" in {a: 5} gives {a: {b: value}}.
    QVariant &slot = level[segs[i]];
    QVariantMap child = slot.typeId() == QMetaType::QVariantMap ? slot.toMap() : QVariantMap();
    slot = QVariant();  // drop the shared copy before changing the child
    setAt(child, segs, i + 1, value);
    slot = child;
}

void removeAt(QVariantMap &level, const QStringList &segs, qsizetype i) {
    if (i + 1 == segs.size()) {
        level.remove(segs[i]);
        return;
    }
    auto it = level.find(segs[i]);
    // A missing parent ends the removal without creating anything.
    if (it == level.end() || it->typeId() != QMetaType::QVariantMap) return;
    // The slot is emptied while the child is edited, as in setAt(). A child left without fields is
    // put back as an empty map, not removed.
    QVariantMap child = it->toMap();
    *it = QVariant();
    removeAt(child, segs, i + 1);
    *it = child;
}

}  // namespace

// An empty path changes nothing; setAt() would otherwise index a segment that does not exist.
void setField(QVariantMap &data, const FieldPath &path, const QVariant &value) {
    if (!path.segments().isEmpty()) setAt(data, path.segments(), 0, value);
}

void removeField(QVariantMap &data, const FieldPath &path) {
    if (!path.segments().isEmpty()) removeAt(data, path.segments(), 0);
}

}  // namespace cloud

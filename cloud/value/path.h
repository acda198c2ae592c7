#pragma once

#include <QString>
#include <QStringList>

namespace cloud::paths {

// Splits "restaurants/x/bills/y" into its segments; an empty path or segment, or a segment
// that is "." or "..", fails with invalid-argument.
QStringList split(const QString &path);
// Checks the path and that it names a document (even number of segments), returning it trimmed of slashes.
QString checkDocument(const QString &path);
// The same for a collection (odd number of segments).
QString checkCollection(const QString &path);

// "restaurants/x/bills" for "restaurants/x/bills/y".
QString parentOf(const QString &path);
// The last segment: a document's id, or a collection's id.
QString lastSegment(const QString &path);
// The id of the collection a document sits in ("bills").
inline QString collectionIdOf(const QString &docPath) {
    return lastSegment(parentOf(docPath));
}
QString join(const QString &parent, const QString &child);
// The root document a path lies under ("restaurants/x" for "restaurants/x/bills/y" and for
// "restaurants/x" itself): commits are numbered in order within each root document's tree, never
// in one sequence for the whole store. Empty for a top-level collection, which spans many.
QString rootDocumentOf(const QString &path);

// Documents ordered by their path, segment by segment, each in UTF-8 byte order.
int compareDocumentPaths(const QString &a, const QString &b);

// A random document id: 20 characters of [A-Za-z0-9].
QString autoId();

}  // namespace cloud::paths

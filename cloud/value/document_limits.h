#pragma once

#include <QString>
#include <QVariantMap>

namespace cloud::limits {

// What one document may hold, as a hosted document store allows: larger documents would hold
// the server (and every restaurant on it) for seconds at each read and write.
constexpr qint64 kMaxDocumentBytes = 1024 * 1024;
constexpr int kMaxFields = 20'000;  // fields at every depth, array elements not counted
constexpr int kMaxDepth = 20;       // maps and arrays inside one another
constexpr qsizetype kMaxIdBytes = 1500;
constexpr int kMaxPathSegments = 100;
// Every field is indexed under (collection path, field path, key, document path), and one
// index entry must fit a PostgreSQL b-tree entry (2,704 bytes) with the key's 256: a document
// path and a field path (the names from the top down, joined by dots) are bounded together.
constexpr qsizetype kMaxPathBytes = 768;
constexpr qsizetype kMaxFieldPathBytes = 768;
constexpr qsizetype kMaxFieldNameBytes = kMaxFieldPathBytes;

// Bytes of `text` in UTF-8.
qint64 utf8Size(const QString &text);

// Fails with invalid-argument when `data` is over a limit above or names a field with a NUL.
// `path` only names the document in the message.
void checkDocument(const QString &path, const QVariantMap &data);

// Fields of a document at every depth, elements of arrays counted as fields: what writing it costs.
qint64 fieldCount(const QVariantMap &data);
// Whether `data` has at most `most` fields (as fieldCount() counts them), without counting past it.
bool fieldsAtMost(const QVariantMap &data, qint64 most);
// The document's size as stored (texts and bytes plus a byte, numbers eight, names plus a byte).
qint64 storedBytes(const QVariantMap &data);

// Fails with invalid-argument for an id (a device's client id) that is empty, too long or holds a NUL.
void checkId(const QString &id, const char *what);

}  // namespace cloud::limits

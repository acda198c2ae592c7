#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace cloud::engine {

// Byte keys whose byte order follows the store's value order: when key(a) < key(b) then
// a < b. Numbers are keyed by their double value, so very large integers may share a key,
// and keys are cut after 256 bytes; the query runner checks every candidate exactly.
QByteArray indexKey(const QVariant &value);
// The first key of a value's type class and the first key past it.
QByteArray classStartKey(const QVariant &value);
QByteArray classEndKey(const QVariant &value);

// Every indexed field of a document: top-level fields and the fields of nested maps,
// each as (dotted path, key).
std::vector<std::pair<QString, QByteArray>> indexEntries(const QVariantMap &data);

}  // namespace cloud::engine

#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

namespace cloud::codec {

// Lossless binary form of stored values (CBOR): integers and doubles stay apart, nulls,
// bytes, timestamps and write markers survive the round trip. Used on disk and on the wire.
QCborValue toCbor(const QVariant &v);
QVariant fromCbor(const QCborValue &c);

QByteArray encodeMap(const QVariantMap &m);
// Fails with internal when the bytes are not a stored map.
QVariantMap decodeMap(const QByteArray &bytes);
// Only the named top-level fields of a stored map; the others are stepped over without being
// built. Fails with internal when the bytes are not a stored map.
QVariantMap decodeFields(const QByteArray &bytes, const QSet<QString> &names);

}  // namespace cloud::codec

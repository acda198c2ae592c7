#pragma once

#include <QByteArray>
#include <QCborValue>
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

}  // namespace cloud::codec

#pragma once

#include "core/database/box/box_codec.h"
#include "core/database/box/type_registry.h"

#include <QByteArray>

// Sends a record body through the box file's byte form and back, as the store would keep it.
namespace box_bytes {

// A registry that knows every record kind the test passes, nested kinds included.
template <box::RecordAdapter... As>
box::TypeRegistry registry() {
    box::TypeRegistry types;
    (types.template registerAdapter<As>(), ...);
    return types;
}

inline QByteArray encode(const box::RecordBody &body, const box::TypeRegistry &types) {
    QByteArray out;
    box::writeRecord(out, body, types);
    return out;
}

inline box::RecordBody decode(const QByteArray &bytes, const box::TypeRegistry &types) {
    box::ByteReader in(bytes.constData(), std::size_t(bytes.size()));
    const box::Value v = box::readValue(in, types);
    return v.toRecord("record");
}

// The adapter's record written to bytes and read back.
template <box::RecordAdapter A, box::RecordAdapter... Nested>
auto roundTrip(const box::RecordOf<A> &record) {
    const box::TypeRegistry types = registry<A, Nested...>();
    return A::read(decode(encode(A::write(record), types), types));
}

}  // namespace box_bytes

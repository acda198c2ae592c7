#pragma once

#include "core/database/box/box_value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

// Small edits of record bodies, to build the stored forms of older or damaged records.
namespace record_body {

using Layout = std::vector<std::pair<uint8_t, box::Value::Kind>>;

// Field indices with the kind of value each holds, in the order written.
inline Layout layout(const box::RecordBody &body) {
    Layout out;
    for (const auto &[index, value] : body.fields) out.emplace_back(index, value.kind());
    return out;
}

// The layout of fields 0, 1, 2, … written in that order with the kinds given.
inline Layout inOrder(std::initializer_list<box::Value::Kind> kinds) {
    Layout out;
    for (box::Value::Kind k : kinds) out.emplace_back(uint8_t(out.size()), k);
    return out;
}

// The value stored under `index` (the first pair of it).
inline const box::Value &field(const box::RecordBody &body, uint8_t index) {
    for (const auto &[i, v] : body.fields)
        if (i == index) return v;
    static const box::Value missing;
    return missing;
}

// The body with `index` holding `value` (replaced in place, or appended).
inline box::RecordBody with(box::RecordBody body, uint8_t index, box::Value value) {
    for (auto &[i, v] : body.fields) {
        if (i == index) {
            v = std::move(value);
            return body;
        }
    }
    body.fields.emplace_back(index, std::move(value));
    return body;
}

// The body without any of `indices`.
inline box::RecordBody without(box::RecordBody body, std::initializer_list<uint8_t> indices) {
    std::erase_if(body.fields, [&](const auto &f) {
        for (uint8_t i : indices)
            if (f.first == i) return true;
        return false;
    });
    return body;
}

// Only the fields below `count`, as an older writer with fewer fields stored them.
inline box::RecordBody firstFields(box::RecordBody body, uint8_t count) {
    std::erase_if(body.fields, [&](const auto &f) { return f.first >= count; });
    return body;
}

}  // namespace record_body

// Expected box bytes written out field by field, the way the file format lays them down.
namespace box_bytes {

class Builder {
public:
    Builder &u8(uint8_t v) {
        out_.append(char(v));
        return *this;
    }
    Builder &u32(uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out_.append(b, 4);
        return *this;
    }
    Builder &f64(double v) {
        char b[8];
        qToLittleEndian(v, b);
        out_.append(b, 8);
        return *this;
    }
    Builder &utf8(const QString &s) {
        const QByteArray bytes = s.toUtf8();
        u32(uint32_t(bytes.size()));
        out_.append(bytes);
        return *this;
    }
    // Record header: type byte (type id + 32) and field count.
    Builder &record(uint8_t typeId, uint8_t fieldCount) { return u8(typeId + 32).u8(fieldCount); }
    // One field: its index, then a whole value.
    Builder &absent(uint8_t i) { return u8(i).u8(0); }
    Builder &integer(uint8_t i, int64_t v) { return u8(i).u8(1).f64(double(v)); }
    Builder &real(uint8_t i, double v) { return u8(i).u8(2).f64(v); }
    Builder &flag(uint8_t i, bool v) { return u8(i).u8(3).u8(v ? 1 : 0); }
    Builder &text(uint8_t i, const QString &v) { return u8(i).u8(4).utf8(v); }
    Builder &texts(uint8_t i, const QStringList &v) {
        u8(i).u8(9).u32(uint32_t(v.size()));
        for (const QString &s : v) utf8(s);
        return *this;
    }
    // A date-time: whole epoch milliseconds as a double, then 1 for UTC or 0 for local.
    Builder &dateTime(uint8_t i, int64_t epochMillis, bool utc) {
        return u8(i).u8(18).f64(double(epochMillis)).u8(utc ? 1 : 0);
    }
    // A list of `count` whole values; the elements follow.
    Builder &list(uint8_t i, uint32_t count) { return u8(i).u8(10).u32(count); }
    Builder &map(uint8_t i, uint32_t pairs) { return u8(i).u8(11).u32(pairs); }
    // A bare text value (a map key), without a field index.
    Builder &textValue(const QString &v) { return u8(4).utf8(v); }
    Builder &realValue(double v) { return u8(2).f64(v); }

    const QByteArray &bytes() const { return out_; }

private:
    QByteArray out_;
};

}  // namespace box_bytes

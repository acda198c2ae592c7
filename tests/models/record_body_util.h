#pragma once

#include "core/database/box/box_value.h"

#include <cstdint>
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

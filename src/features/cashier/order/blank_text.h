#pragma once

#include <QString>

#include <optional>

namespace features::cashier {

// True for a text an order leaves out or holds only white space in (a bill number, a rider, a
// parent order).
inline bool blank(const std::optional<QString> &text) {
    return !text || text->trimmed().isEmpty();
}

}  // namespace features::cashier

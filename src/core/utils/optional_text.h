#pragma once

#include <QString>

#include <optional>

namespace utils {

// A record's text that may be missing (a name, a phone, a note, a bill number), trimmed; empty
// when it is missing.
inline QString trimmed(const std::optional<QString> &text) {
    return text ? text->trimmed() : QString();
}

// True for such a text missing or holding only white space.
inline bool blank(const std::optional<QString> &text) {
    return trimmed(text).isEmpty();
}

}  // namespace utils

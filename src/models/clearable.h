#pragma once

#include <optional>

// A copyWith argument for a field that may hold nothing: not given (std::nullopt) keeps the
// old value; given as an empty optional clears it; given with a value replaces it.
template <typename T>
using Clearable = std::optional<std::optional<T>>;

// Spells "clear this field" at a copyWith call: `.note = cleared<QString>()`.
template <typename T>
Clearable<T> cleared() {
    return std::optional<T>();
}

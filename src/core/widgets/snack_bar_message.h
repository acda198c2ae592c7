#pragma once

#include "core/theme/icon.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// One short message at the bottom of the window.
struct SnackBarMessage {
    enum class Tone { normal, warning, error };

    QString text{};  // shown as plain text
    int64_t durationMs = 4'000;
    Tone tone = Tone::normal;
    QString actionLabel{};  // with an action: a text button at the end that runs it and closes the bar
    std::function<void()> action{};
    std::optional<Icon::Name> icon{};  // before the text, in the tone's colour
    // Shown until a person closes it (its close mark, or a swipe) or the next message replaces
    // it; `durationMs` does not apply.
    bool untilDismissed = false;
};

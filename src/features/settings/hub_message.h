#pragma once

#include "core/widgets/snack_bar_message.h"

class QWidget;

namespace features::settings {

// Shows a snack bar over the window of `from` (replacing the one showing); nothing when `from`
// is gone or hidden.
void showHubMessage(QWidget *from, const QString &text, int64_t durationMs = 4'000,
                    SnackBarMessage::Tone tone = SnackBarMessage::Tone::normal);
// Goes to `address` through the application's router (none in pictures and some tests).
void goTo(const QString &address);
void pushPage(const QString &address);

}  // namespace features::settings

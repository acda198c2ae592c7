/*
 * Sends short messages to the window's snack bar, either as a toast with an icon and tone or as
 * plain text.
 */
#include "features/settings/settings_toast.h"

#include "core/widgets/snack_bar.h"

#include <QString>
#include <QWidget>

namespace features::settings {

void showToast(QWidget *from, const QString &text, bool success) {
    SnackBarHost *host = SnackBarHost::of(from);
    if (!host) return;
    // Cleared before `show` so the toast does not join messages the host already holds.
    host->clear();
    SnackBarMessage message;
    message.text = text;
    message.icon = success ? Icon::checkCircle : Icon::warning;
    message.tone = success ? SnackBarMessage::Tone::normal : SnackBarMessage::Tone::error;
    host->show(std::move(message));
}

void showSnack(QWidget *from, const QString &text, int durationMs) {
    showSnackBar(from, {.text = text, .durationMs = durationMs});
}

}  // namespace features::settings

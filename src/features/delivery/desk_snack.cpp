/*
 * Turns a text, a duration and an error flag into one snack bar message and shows it; without
 * `error` the message keeps its default tone.
 */
#include "features/delivery/desk_snack.h"

#include "core/widgets/snack_bar.h"

namespace features::delivery {

void deskSnack(QWidget *below, const QString &text, int64_t durationMs, bool error) {
    SnackBarMessage message;
    message.text = text;
    message.durationMs = durationMs;
    if (error) message.tone = SnackBarMessage::Tone::error;
    showSnackBar(below, std::move(message));
}

}  // namespace features::delivery

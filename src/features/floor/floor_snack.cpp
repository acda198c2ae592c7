#include "features/floor/floor_snack.h"

#include "core/widgets/snack_bar.h"

#include <QString>
#include <QWidget>

namespace features::floor {

void floorSnack(QWidget *from, const QString &text, int64_t durationMs, bool error) {
    QWidget *window = from ? from->window() : nullptr;
    SnackBarHost *host = window ? window->findChild<SnackBarHost *>() : nullptr;
    if (!host) return;
    SnackBarMessage message;
    message.text = text;
    message.durationMs = durationMs;
    message.tone = error ? SnackBarMessage::Tone::error : SnackBarMessage::Tone::normal;
    host->show(std::move(message));
}

}  // namespace features::floor

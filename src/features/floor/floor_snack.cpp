#include "features/floor/floor_snack.h"

#include "core/widgets/snack_bar.h"

#include <QString>
#include <QWidget>

namespace features::floor {

void floorSnack(QWidget *from, const QString &text, int64_t durationMs, bool error) {
    showSnackBar(from, {.text = text,
                        .durationMs = durationMs,
                        .tone = error ? SnackBarMessage::Tone::error : SnackBarMessage::Tone::normal});
}

}  // namespace features::floor

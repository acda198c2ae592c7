#include "features/floor/floor_snack.h"

#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_task.h"

#include <QString>
#include <QWidget>

namespace features::floor {

void floorSnack(QWidget *from, const QString &text, int64_t durationMs, bool error) {
    showSnackBar(from, {.text = text,
                        .durationMs = durationMs,
                        .tone = error ? SnackBarMessage::Tone::error : SnackBarMessage::Tone::normal});
}

QCoro::Task<utils::Result<>> floorWrite(QWidget *form, QCoro::Task<utils::Result<>> write, int64_t snackMs) {
    utils::Result<> written = co_await widgets::bound(form, std::move(write));
    if (!written) floorSnack(form, written.message(), snackMs, true);
    co_return written;
}

}  // namespace features::floor

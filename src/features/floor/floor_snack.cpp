/*
 * Puts a failed write's message on the form that asked for it and returns the result unchanged, so
 * callers can still branch on it.
 */
#include "features/floor/floor_snack.h"

#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_task.h"

#include <QString>
#include <QWidget>

namespace features::floor {

QCoro::Task<utils::Result<>> floorWrite(QWidget *form, QCoro::Task<utils::Result<>> write, int64_t snackMs) {
    utils::Result<> written = co_await widgets::bound(form, std::move(write));
    if (!written) showSnackBarText(form, written.message(), snackMs, true);
    co_return written;
}

}  // namespace features::floor

/*
 * Drops the message silently when the widget is null or hidden, before the snack bar is reached.
 */
#include "features/dayclose/screen_message.h"

#include "core/widgets/snack_bar.h"

#include <QWidget>

namespace features::dayclose {

void showScreenMessage(QWidget *from, const QString &text) {
    if (!from || !from->isVisible()) return;
    showSnackBar(from, {.text = text});
}

}  // namespace features::dayclose

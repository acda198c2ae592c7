#include "features/dayclose/screen_message.h"

#include "core/widgets/snack_bar.h"

#include <QWidget>

namespace features::dayclose {

void showScreenMessage(QWidget *from, const QString &text) {
    if (!from || !from->isVisible()) return;
    SnackBarHost *host = from->window()->findChild<SnackBarHost *>();
    if (!host) return;
    SnackBarMessage message;
    message.text = text;
    host->show(message);
}

}  // namespace features::dayclose

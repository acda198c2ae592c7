#include "features/kitchen/kitchen_messages.h"

#include "core/widgets/snack_bar.h"

#include <QWidget>

namespace features::kitchen {

void showKitchenMessage(QWidget *from, const QString &text, int64_t durationMs) {
    if (!from) return;
    QWidget *window = from->window();
    auto *host = window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly);
    if (!host) host = new SnackBarHost(window);
    SnackBarMessage message;
    message.text = text;
    message.durationMs = durationMs;
    host->show(message);
}

}  // namespace features::kitchen

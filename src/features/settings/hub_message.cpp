/*
 * Shows short messages over a window through a SnackBarHost shared by that window, and passes
 * address changes to the root navigator when there is one.
 */
#include "features/settings/hub_message.h"

#include "core/router/navigator.h"
#include "core/widgets/snack_bar.h"

#include <QWidget>

namespace features::settings {

void showHubMessage(QWidget *from, const QString &text, int64_t durationMs, SnackBarMessage::Tone tone) {
    if (!from || !from->isVisible()) return;
    QWidget *window = from->window();
    auto *host = window->findChild<SnackBarHost *>();
    // The first message creates the host under the window; later ones find and reuse it.
    if (!host) host = new SnackBarHost(window);
    host->hideCurrent();
    SnackBarMessage message;
    message.text = text;
    message.durationMs = durationMs;
    message.tone = tone;
    host->show(message);
}

void goTo(const QString &address) {
    if (Navigator *navigator = rootNavigator()) navigator->go(address);
}

void pushPage(const QString &address) {
    if (Navigator *navigator = rootNavigator()) navigator->push(address);
}

}  // namespace features::settings

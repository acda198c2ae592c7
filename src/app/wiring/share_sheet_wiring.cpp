#include "app/wiring/app_wiring.h"

#include "core/widgets/snack_bar.h"
#include "platform/share_sheet.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace app_wiring {

void connectShareSheet(QWidget &window) {
    // The desktop share sheet's own message goes over whatever the person is looking at: a dialog
    // on top, else the main window.
    QPointer<QWidget> main(&window);
    platform::setShareSheet(std::make_shared<platform::DesktopShareSheet>(
        QString(), platform::DesktopShareSheet::Opener(), platform::DesktopShareSheet::Copier(),
        [main](const QString &text) {
            QWidget *over = QApplication::activeModalWidget();
            if (!over) over = QApplication::activeWindow();
            if (!over) over = main.data();
            showSnackBar(over, {.text = text, .icon = Icon::Name::checkCircle});
        }));
}

}  // namespace app_wiring

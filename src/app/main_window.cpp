/*
 * Gives the application's window its title and first size, and passes snack bar messages to a host
 * it creates with itself as parent.
 */
#include "app/main_window.h"

#include "core/router/app_form.h"
#include "core/widgets/snack_bar.h"

#include <QGuiApplication>
#include <QScreen>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), snackBars_(new SnackBarHost(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Zerbano POS"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen an invalid size goes in, and defaultSize answers 1280x800.
    resize(defaultSize(screen ? screen->availableGeometry().size() : QSize(), appForm() == AppForm::desktop));
}

QSize MainWindow::defaultSize(const QSize &available, bool desktop) {
    const QSize wanted(1280, 800);
    constexpr int kTitleBar = 32;  // the frame the system draws above the window's content
    if (!available.isValid() || available.isEmpty()) return wanted;
    if (!desktop) return available;
    // Each side is limited on its own: 1366x768 free gives 1280x736, the height being 768 less 32.
    return wanted.boundedTo(QSize(available.width(), available.height() - kTitleBar));
}

void MainWindow::showSnackBar(const SnackBarMessage &message) {
    snackBars_->show(message);
}

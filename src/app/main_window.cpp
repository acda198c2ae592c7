#include "app/main_window.h"

#include "core/widgets/snack_bar.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), snackBars_(new SnackBarHost(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Zerbano POS"));
    resize(1280, 800);
}

void MainWindow::showSnackBar(const SnackBarMessage &message) {
    snackBars_->show(message);
}

#include "app/main_window.h"

#include <QLabel>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Zerbano POS"));
    auto *name = new QLabel(QStringLiteral("Zerbano POS"), this);
    name->setObjectName(QStringLiteral("appName"));
    name->setAlignment(Qt::AlignCenter);
    name->setTextFormat(Qt::PlainText);
    QFont f = name->font();
    f.setPointSize(28);
    f.setBold(true);
    name->setFont(f);
    setCentralWidget(name);

    snackBar_ = new QLabel(this);
    snackBar_->setObjectName(QStringLiteral("snackBar"));
    snackBar_->setTextFormat(Qt::PlainText);  // messages may carry outside text
    snackBar_->setWordWrap(true);
    snackBar_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    snackBar_->setStyleSheet(QStringLiteral(
        "QLabel#snackBar { background: #323232; color: white; padding: 12px 16px; border-radius: 4px; }"));
    snackBar_->hide();
    resize(1280, 800);
}

MainWindow::~MainWindow() {
    if (snackTimer_) Clock::instance().cancel(snackTimer_);
}

void MainWindow::showSnackBar(const QString &text) {
    snackBar_->setText(text);
    placeSnackBar();
    snackBar_->show();
    snackBar_->raise();
    if (snackTimer_) Clock::instance().cancel(snackTimer_);
    snackTimer_ = Clock::instance().schedule(kSnackBarMs, [this] {
        snackTimer_ = 0;
        snackBar_->hide();
    });
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    placeSnackBar();
}

void MainWindow::placeSnackBar() {
    snackBar_->setFixedWidth(std::max(std::min(width() - 32, 560), 0));
    snackBar_->adjustSize();
    snackBar_->move((this->width() - snackBar_->width()) / 2, height() - snackBar_->height() - 24);
}

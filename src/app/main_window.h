#pragma once

#include "app/root/root_values.h"

#include <QMainWindow>

class SnackBarHost;

// The application's one top-level window, titled "Zerbano POS" (the watchdog finds it by that
// title); screens are shown inside it, short messages at its bottom.
class MainWindow : public QMainWindow, public RootMessenger {
    Q_OBJECT
public:
    static constexpr int64_t kSnackBarMs = 4'000;

    explicit MainWindow(QWidget *parent = nullptr);

    // The first size: on a desktop 1280x800 where the screen has room, else the screen's free
    // area under its title bar, so the window fits a 1366x768 till; a phone or tablet fills its
    // screen.
    static QSize defaultSize(const QSize &available, bool desktop);

    using RootMessenger::showSnackBar;
    void showSnackBar(const SnackBarMessage &message) override;
    SnackBarHost &snackBars() { return *snackBars_; }

private:
    SnackBarHost *snackBars_;
};

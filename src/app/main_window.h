#pragma once

#include "app/root/root_values.h"

#include "core/utils/clock.h"

#include <QMainWindow>

class QLabel;

// The application's one top-level window, titled "Zerbano POS" (the watchdog finds it by that
// title); screens are shown inside it, short messages at its bottom.
class MainWindow : public QMainWindow, public RootMessenger {
    Q_OBJECT
public:
    static constexpr int64_t kSnackBarMs = 4'000;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void showSnackBar(const QString &text) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSnackBar();

    QLabel *snackBar_ = nullptr;
    Clock::TimerId snackTimer_ = 0;
};

#pragma once

#include "core/logfile/render_watchdog.h"

#include <QObject>

class QWidget;

// The title by which the watchdog finds the application's one main window.
inline constexpr auto kMainWindowTitle = "Zerbano POS";

// The top-level widget titled "Zerbano POS", or null.
QWidget *findMainWindow();

// Frames of the main window: every paint event of it or of a widget inside it.
class MainWindowFrames final : public QObject, public FrameSource {
public:
    void subscribe(std::function<void()> onFrame) override;
    void requestFrame() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> onFrame_;
};

// On Windows asks the window manager (FindWindowW, IsIconic); elsewhere asks Qt.
class DesktopWindowProbe final : public WindowProbe {
public:
    bool isMainWindowMinimized() override;
};

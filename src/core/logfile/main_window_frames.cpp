/*
 * Reports paints of the main window as frames and tells whether that window is minimised,
 * recognising it by its title, which must therefore match kMainWindowTitle exactly.
 */
#include "core/logfile/main_window_frames.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#endif

QWidget *findMainWindow() {
    const QString title = QString::fromLatin1(kMainWindowTitle);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title) return w;
    return nullptr;
}

void MainWindowFrames::subscribe(std::function<void()> onFrame) {
    onFrame_ = std::move(onFrame);
    // A filter on the application object sees events for all widgets of the GUI thread, including
    // ones created later.
    if (auto *app = QCoreApplication::instance()) app->installEventFilter(this);
}

void MainWindowFrames::requestFrame() {
    if (QWidget *w = findMainWindow()) w->update();
}

bool MainWindowFrames::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && onFrame_ && watched->isWidgetType()) {
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window->windowTitle() == QLatin1String(kMainWindowTitle)) onFrame_();
    }
    // False lets the event continue; true would swallow the paint.
    return false;
}

bool DesktopWindowProbe::isMainWindowMinimized() {
    try {
#ifdef Q_OS_WIN
        const std::wstring title = QString::fromLatin1(kMainWindowTitle).toStdWString();
        HWND hwnd = FindWindowW(nullptr, title.c_str());
        // No window found counts as not minimised, so the watchdog goes on to its restart step.
        return hwnd != nullptr && IsIconic(hwnd);
#else
        const QWidget *w = findMainWindow();
        return w != nullptr && w->isMinimized();
#endif
    } catch (...) {
        return false;
    }
}

#pragma once

// A window for headless screen tests: shows a screen, lets queued work run, finds controls by
// their object names and clicks them, and reads the snack bar. A test fixture holds one or
// derives from it; one that builds screens over a container closes the window first.

#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class ScreenHarness {
public:
    explicit ScreenHarness(QSize size = QSize(1000, 760)) { openWindow(size); }

    QWidget &window() const { return *window_; }
    SnackBarHost &snacks() const { return *snacks_; }
    // Closes the window with the screens in it, before the container they watch goes.
    void closeWindow() {
        window_.reset();
        snacks_ = nullptr;
    }
    // How many rounds of queued work a show, a find or a click lets run (more for a cloud whose
    // answers take several).
    void settleRounds(int rounds) { rounds_ = rounds; }
    // A fresh empty window with its snack-bar host.
    void openWindow(QSize size = QSize(1000, 760)) {
        window_ = std::make_unique<QWidget>();
        window_->resize(size);
        snacks_ = new SnackBarHost(window_.get());
    }

    template <typename S>
    S *show(S *screen) {
        screen->setParent(window_.get());
        screen->resize(window_->size());
        window_->show();
        static_cast<QWidget *>(screen)->show();  // a screen may hide show() with its own
        settle(rounds_);
        return screen;
    }
    // Runs what was queued, deleted widgets included.
    static void settle(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            drainEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    template <typename W = QWidget>
    W *find(const QString &name) const {
        settle(rounds_);
        return window_->findChild<W *>(name);
    }
    // The shown one of that name: a page rebuilt or a dialog closed leaves its hidden copy until
    // it is deleted.
    template <typename W = QWidget>
    W *shown(const QString &name) const {
        settle(rounds_);
        for (W *w : window_->findChildren<W *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The shown button of that name, else the first.
    void click(const QString &name) {
        auto *button = shown<QAbstractButton>(name);
        if (!button) button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        settle(rounds_);
    }
    // A finger on a control that is no button (a card), near its top left corner.
    void tap(const QString &name) {
        QWidget *target = find(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 20));
        settle(rounds_);
    }
    // The shown label's text, else the first's.
    QString text(const QString &name) const {
        auto *label = shown<QLabel>(name);
        if (!label) label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString snackText() const { return snacks_->isShowing() ? snacks_->bar()->textLabel()->text() : QString(); }
    // How many sheets and dialogs stand over the screen.
    int overlays() const {
        OverlayHost *host = window_->findChild<OverlayHost *>();
        return host ? host->depth() : 0;
    }

protected:
    // Fixtures built on the harness reach the window and its snack bars directly.
    std::unique_ptr<QWidget> window_;
    SnackBarHost *snacks_ = nullptr;

private:
    int rounds_ = 3;
};

}  // namespace testing_support

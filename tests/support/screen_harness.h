#pragma once

// A window for headless screen tests: shows a screen, lets queued work run, finds controls by
// their object names and clicks them, and reads the snack bar.

#include "core/widgets/snack_bar.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class ScreenHarness {
public:
    ScreenHarness() : window_(std::make_unique<QWidget>()) {
        window_->resize(1000, 760);
        snacks_ = new SnackBarHost(window_.get());
    }

    QWidget &window() { return *window_; }

    template <typename S>
    S *show(S *screen) {
        screen->setParent(window_.get());
        screen->resize(window_->size());
        window_->show();
        screen->show();
        settle();
        return screen;
    }
    // Runs what was queued, deleted widgets included.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            drainEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    template <typename W = QWidget>
    W *find(const QString &name) {
        settle();
        return window_->findChild<W *>(name);
    }
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        settle();
    }
    QString text(const QString &name) {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString snackText() const { return snacks_->isShowing() ? snacks_->bar()->textLabel()->text() : QString(); }

private:
    std::unique_ptr<QWidget> window_;
    SnackBarHost *snacks_ = nullptr;
};

}  // namespace testing_support

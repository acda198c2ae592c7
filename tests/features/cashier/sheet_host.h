#pragma once

// A window with a snack-bar host for the cashier's sheets, and the lookups their tests drive.

#include "core/widgets/snack_bar.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class SheetHost {
public:
    // A fresh shown window to open sheets over.
    QWidget *open() {
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        new SnackBarHost(window.get());
        window->show();
        return window.get();
    }
    // The shown widget of that name (a closed sheet may linger until deleted).
    template <typename T = QWidget>
    T *find(const QString &name) {
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        for (int i = 0; i < 20; ++i) testing_support::drainEvents();
    }
    QString snack() {
        SnackBarHost *h = window->findChild<SnackBarHost *>();
        return h && h->isShowing() ? h->bar()->textLabel()->text() : QString();
    }

    std::unique_ptr<QWidget> window;
};

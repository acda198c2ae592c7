#pragma once

// A screen harness for the cashier's sheets, and the lookups their tests drive: a sheet opens
// over a shown window, a find sees only shown widgets (a closed sheet may linger until deleted).

#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QWidget>

#include <gtest/gtest.h>

class SheetHost : public testing_support::ScreenHarness {
public:
    // A fresh shown window to open sheets over.
    QWidget *open() {
        openWindow(QSize(1000, 760));
        window().show();
        return &window();
    }
    // The shown widget of that name, without letting queued work run.
    template <typename T = QWidget>
    T *find(const QString &name) {
        for (T *w : window().findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        for (int i = 0; i < 20; ++i) testing_support::drainEvents();
    }
    QString snack() const { return snackText(); }
};

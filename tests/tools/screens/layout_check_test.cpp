/*
 * Tests that the layout check names text cut off by its button and tabs too low to tap, and leaves
 * alone the widgets that fit. Each test passes a fill function to breachesOf, which shows a themed
 * window, runs the check on it and returns the object names of the breaches of one kind. Object
 * names are the only link between a widget and its expectation, so they have to differ within a
 * window.
 */
#include "core/theme/app_theme.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/chips.h"
#include "tools/screens/render/layout_check.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A window with the app's theme and `fill` placing its widgets at fixed sizes; the breaches of
// `kind` the check names in it, by object name.
QStringList breachesOf(const QString &kind, const std::function<void(QWidget &)> &fill) {
    AppTheme::apply(*qApp);
    QWidget window;
    window.resize(600, 400);
    fill(window);
    // Showing the window and processing events lets styles and geometry take effect before the
    // check measures the widgets.
    window.show();
    QApplication::processEvents();
    QStringList names;
    for (const screens::LayoutBreach &breach : screens::checkLayout(window, true))
        if (breach.kind == kind) names << breach.object;
    // The style sheet belongs to the application, which outlives this window, so it is cleared to
    // keep it from carrying over into later tests.
    qApp->setStyleSheet(QString());
    return names;
}

// Sets a fixed geometry without a layout, so a long text cannot widen its widget. The window owns
// the widget; the returned pointer is for further settings.
template <typename T>
T *placed(QWidget &window, const QString &name, const QString &text, QSize size, int y) {
    auto *w = new T(&window);
    w->setObjectName(name);
    w->setText(text);
    w->setGeometry(QRect(QPoint(10, y), size));
    return w;
}

TEST(LayoutCheck, AButtonWhoseTextIsWiderThanItsRoomIsCutUnlessElided) {
    const QStringList cut = breachesOf(QStringLiteral("cut text"), [](QWidget &window) {
        placed<QPushButton>(window, QStringLiteral("push.cut"), QStringLiteral("Shift report history"), {90, 48}, 10);
        placed<QPushButton>(window, QStringLiteral("push.whole"), QStringLiteral("Save"), {120, 48}, 70);
        // Same 90 by 48 room as push.cut, but the text already ends in an ellipsis, so it counts
        // as shortened on purpose.
        placed<QPushButton>(window, QStringLiteral("push.elided"), QStringLiteral("Shift rep…"), {90, 48}, 130);
        auto *tool = placed<QToolButton>(window, QStringLiteral("tool.cut"), QStringLiteral("Settings and more"),
                                         {60, 48}, 190);
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto *whole =
            placed<QToolButton>(window, QStringLiteral("tool.whole"), QStringLiteral("Help"), {120, 48}, 250);
        whole->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto *iconOnly = placed<QToolButton>(window, QStringLiteral("tool.iconOnly"),
                                             QStringLiteral("A tooltip-like text never drawn"), {48, 48}, 310);
        iconOnly->setToolButtonStyle(Qt::ToolButtonIconOnly);  // with an icon its text is never drawn
        iconOnly->setIcon(Icon::icon(Icon::settings, Qt::black, 24));
        auto *app = new AppButton(QStringLiteral("End-of-Day history"), {}, &window);
        app->setObjectName(QStringLiteral("app.cut"));
        // The second column starts at x 200, clear of the first, whose widest widgets end at 130.
        app->setGeometry(200, 10, 120, 48);
        auto *chip = new Chip(QStringLiteral("DELIVERY BOY"), std::nullopt, &window);
        chip->setObjectName(QStringLiteral("chip.cut"));
        chip->setIcon(Icon::icon(Icon::deliveryDining, Qt::black, 18));
        // The 18 px icon shares the 110 px width with the label, leaving the text less room than
        // the chip's size suggests.
        chip->setGeometry(200, 70, 110, 44);
        auto *amp = new AppButton(QStringLiteral("Tea & Snacks"), {}, &window);
        amp->setObjectName(QStringLiteral("app.ampersand"));
        // Exactly the width the button asks for. Qt reads a lone & as a mnemonic mark, so a check
        // that measured this label differently from the button could report a cut that isn't
        // there.
        amp->setGeometry(200, 130, amp->sizeHint().width(), 48);
    });
    EXPECT_TRUE(cut.contains(QStringLiteral("push.cut"))) << cut.join(u',').toStdString();
    EXPECT_TRUE(cut.contains(QStringLiteral("tool.cut"))) << cut.join(u',').toStdString();
    EXPECT_TRUE(cut.contains(QStringLiteral("app.cut"))) << cut.join(u',').toStdString();
    EXPECT_TRUE(cut.contains(QStringLiteral("chip.cut"))) << cut.join(u',').toStdString();
    for (const char *fits : {"push.whole", "push.elided", "tool.whole", "tool.iconOnly", "app.ampersand"})
        EXPECT_FALSE(cut.contains(QString::fromLatin1(fits))) << fits;
}

TEST(LayoutCheck, TabsUnderAFingersHeightAreSmallTargets) {
    const QStringList small = breachesOf(QStringLiteral("small target"), [](QWidget &window) {
        const auto tabs = [&window](const char *name, int height, int y) {
            auto *bar = new QTabBar(&window);
            bar->setObjectName(QString::fromLatin1(name));
            bar->addTab(QStringLiteral("Tables"));
            bar->addTab(QStringLiteral("Orders"));
            // Vertical padding would add to the tab's height, so it is zero: the tabs are meant to
            // be 28 and 48 px high, the first reported and the second not.
            bar->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; padding: 0 12px; }").arg(height));
            bar->setGeometry(10, y, 400, height);
        };
        tabs("tabs.low", 28, 10);
        tabs("tabs.tall", 48, 60);
    });
    EXPECT_TRUE(small.contains(QStringLiteral("tabs.low"))) << small.join(u',').toStdString();
    EXPECT_FALSE(small.contains(QStringLiteral("tabs.tall"))) << small.join(u',').toStdString();
}

}  // namespace

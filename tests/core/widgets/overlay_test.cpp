/*
 * Exercises what is laid over a window: dialogs and sheets, which are routes stacked on its
 * OverlayHost, and snack bars, which a SnackBarHost places by itself. A closed route leaves the
 * stack at once, but tests drain the events before they read an answer awaited by a coroutine.
 * Timed parts run on a manual clock, set up before the widgets that use it, so that time moves by
 * exact steps. Expected positions follow from the 1000 x 700 window.
 */
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/auto_close_after.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::drainEvents;

struct Overlay : ::testing::Test {
    QMainWindow window;
    void SetUp() override {
        window.setCentralWidget(new QLabel(QStringLiteral("page")));
        window.resize(1000, 700);
        window.show();
    }
    OverlayHost *host() { return OverlayHost::of(&window); }
};

TEST_F(Overlay, ConfirmDialogYieldsTrueOnlyForConfirm) {
    std::optional<bool> answer;
    // The coroutine runs to its co_await and then returns to the test. The text is its own local
    // and lives as long as the wait does.
    auto ask = [&]() -> QCoro::Task<void> {
        const ConfirmText text{.title = "Void bill?"};
        answer = co_await showConfirmDialog(&window, text);
    };
    ask();
    auto *confirm = window.findChild<AppButton *>(QStringLiteral("confirmDialog.confirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(answer.has_value());  // no nested loop: the caller waits without blocking
    QTest::mouseClick(confirm, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(host()->depth(), 0);

    ask();
    QTest::keyClick(host()->top(), Qt::Key_Escape);  // dismissed: no
    drainEvents();
    // The answer was still true from the first round, so false proves that a new one came.
    EXPECT_EQ(answer, false);
}

TEST_F(Overlay, SheetOverSheetClosesFromTheTopAndAnswersItsOpener) {
    QVariant first = QStringLiteral("pending");
    auto open = [&]() -> QCoro::Task<void> { first = co_await showBottomSheet(&window, new QLabel("items"), {.heightShare = 0.5}); };
    open();
    BottomSheet *lower = static_cast<BottomSheet *>(host()->top());
    EXPECT_EQ(lower->surface()->height(), 350);
    BottomSheet *upper = openBottomSheet(&window, new QLabel("add-ons"), {.heightShare = 0.9, .dismissible = false});
    EXPECT_EQ(host()->depth(), 2);
    QTest::keyClick(upper, Qt::Key_Escape);  // not dismissible
    // A sheet of 0.9 is 630 high and starts 70 down, so (5, 5) lies on the scrim above it.
    QTest::mouseClick(upper, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host()->depth(), 2);
    // No one awaits this sheet, and its 3 must not reach the coroutine that waits on the lower
    // one.
    upper->close(3);
    EXPECT_EQ(host()->top(), lower);
    lower->close(QStringLiteral("Paneer Tikka"));
    drainEvents();
    EXPECT_EQ(first, QVariant(QStringLiteral("Paneer Tikka")));
    EXPECT_EQ(host()->depth(), 0);
    EXPECT_FALSE(host()->isVisible());
}

TEST_F(Overlay, ADismissibleSheetClosesOnTheScrimWithoutAnAnswer) {
    // Starts as a valid value, so an invalid one at the end shows that the sheet did answer, with
    // nothing.
    QVariant got = 1;
    auto open = [&]() -> QCoro::Task<void> { got = co_await showBottomSheet(&window, new QLabel("x")); };
    open();
    QTest::mouseClick(host()->top(), Qt::LeftButton, {}, QPoint(5, 5));
    drainEvents();
    EXPECT_FALSE(got.isValid());
}

TEST_F(Overlay, DraggingTheHandleDownClosesOnlyADismissibleSheet) {
    auto drag = [](QWidget *handle, int dy) {
        const QPointF start(handle->width() / 2.0, 4);
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            // As in Qt's own events, button is the one that caused the event and buttons are those
            // held: a move has no cause but the left button down, a release the reverse.
            QMouseEvent e(type, at, handle->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPointF(0, dy), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPointF(0, dy), Qt::LeftButton, Qt::NoButton);
    };
    BottomSheet *fixed = openBottomSheet(&window, new QLabel("x"), {.heightShare = 0.5, .dismissible = false});
    // 200 is more than the 120 that closes the other sheet of the same height below, so it is the
    // dismissible flag that holds this one.
    drag(fixed->findChild<QWidget *>("sheet.handle"), 200);
    EXPECT_EQ(host()->depth(), 1);
    EXPECT_EQ(fixed->surface()->y(), 350);  // back in place
    BottomSheet *loose = openBottomSheet(&window, new QLabel("y"), {.heightShare = 0.5});
    drag(loose->findChild<QWidget *>("sheet.handle"), 40);  // too short
    EXPECT_EQ(host()->depth(), 2);
    drag(loose->findChild<QWidget *>("sheet.handle"), 120);
    EXPECT_EQ(host()->depth(), 1);
}

TEST_F(Overlay, ProgressDialogCannotBeDismissed) {
    ProgressDialog *progress = ProgressDialog::open(&window, QStringLiteral("Restoring bills…"));
    QTest::keyClick(progress, Qt::Key_Escape);
    QTest::mouseClick(progress, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(host()->depth(), 1);
    progress->setText(QStringLiteral("Almost done"));
    progress->close();
    EXPECT_EQ(host()->depth(), 0);
}

TEST_F(Overlay, AutoCloseAfterRemovesOnlyItsOwnRoute) {
    ScopedManualClock clock;
    auto *overlay = new DialogRoute(QString(), false);
    overlay->body()->addWidget(new AutoCloseAfter(700, new QLabel("Bill printed")));
    host()->push(overlay);
    QPointer<Route> own(overlay);
    // The steps add up to the 700 ms: 300 + 399 = 699 leaves both routes in place, and 1 more
    // removes the overlay from under the sheet opened meanwhile.
    clock->advance(300);
    BottomSheet *above = openBottomSheet(&window, new QLabel("pushed meanwhile"));
    clock->advance(399);
    EXPECT_EQ(host()->depth(), 2);
    clock->advance(1);
    EXPECT_EQ(host()->depth(), 1);
    EXPECT_EQ(host()->top(), above);
    // Closing takes the route off the stack but leaves its deletion to a posted event, which is
    // sent here so that the QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(own.isNull());
    clock->advance(5000);
    EXPECT_EQ(host()->depth(), 1);
}

TEST_F(Overlay, AutoCloseAfterOnTopPopsAndDoesNothingOnceGone) {
    ScopedManualClock clock;
    auto *overlay = new DialogRoute(QString(), false);
    overlay->body()->addWidget(new AutoCloseAfter(700, new QLabel("Saved")));
    host()->push(overlay);
    clock->advance(700);
    EXPECT_EQ(host()->depth(), 0);

    auto *gone = new DialogRoute(QString(), false);
    gone->body()->addWidget(new AutoCloseAfter(700, new QLabel("Saved")));
    host()->push(gone);
    gone->close();
    drainEvents();
    clock->advance(700);  // its timer was cancelled with it
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(Overlay, SnackBarsShowOneAtATimeForTheirDuration) {
    ScopedManualClock clock;
    SnackBarHost bars(&window);
    int undone = 0;
    bars.show({.text = "Saved", .durationMs = 2000});
    bars.show({.text = "Printer offline",
               .durationMs = 4000,
               .tone = SnackBarMessage::Tone::error,
               .actionLabel = "Retry",
               .action = [&] { ++undone; }});
    EXPECT_EQ(bars.bar()->textLabel()->text(), QStringLiteral("Saved"));
    // The second message waits for the first one's 2000 ms; waiting() counts it and not the bar on
    // show.
    EXPECT_EQ(bars.waiting(), 1);
    // isVisibleTo asks whether the button would show if the bar does, so it does not depend on the
    // window. "Saved" has no action label, hence no button.
    EXPECT_FALSE(bars.bar()->actionButton()->isVisibleTo(bars.bar()));
    clock->advance(2000);
    EXPECT_EQ(bars.bar()->textLabel()->text(), QStringLiteral("Printer offline"));
    EXPECT_EQ(bars.bar()->property("tone").toString(), QStringLiteral("error"));
    ASSERT_TRUE(bars.bar()->actionButton()->isVisibleTo(bars.bar()));
    // One click runs the action, ends the bar and cancels its 4000 ms timer.
    QTest::mouseClick(bars.bar()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(bars.isShowing());
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(Overlay, SnackBarsKeepThePhonesBottomNavigationFree) {
    ScopedManualClock clock;
    SnackBarHost bars(&window);
    bars.show({.text = "Saved", .durationMs = 2000});
    // Space under the bar before the inset; setBottomInset has to move a bar already on show by
    // exactly 68, with no new message.
    const int free = window.height() - (bars.bar()->y() + bars.bar()->height());
    bars.setBottomInset(68);
    EXPECT_EQ(window.height() - (bars.bar()->y() + bars.bar()->height()), free + 68);
    clock->advance(2000);
}

// A message that comes while a sheet is open stands above the sheet, clear of its buttons; with
// no room above it (a sheet as tall as the window) it stays at the bottom.
TEST_F(Overlay, ASnackBarOverAnOpenSheetStandsAboveItsButtons) {
    ScopedManualClock clock;
    SnackBarHost bars(&window);
    auto *content = new QWidget;
    auto *sheet = openBottomSheet(&window, content, {.heightShare = 0.6});
    drainEvents();
    bars.show({.text = "New delivery order · #7174", .durationMs = 4000});
    // Brought into window coordinates to compare with the bar. At 0.6 the sheet is 420 high with
    // its top at 280, so the bar may reach down to 272.
    const QRect surface(sheet->surface()->mapTo(&window, QPoint()), sheet->surface()->size());
    EXPECT_LE(bars.bar()->geometry().bottom(), surface.top() - 8);
    EXPECT_GE(bars.bar()->y(), 8);
    // Ends the first message, so that the one shown over the tall sheet does not queue behind it.
    clock->advance(4000);
    sheet->close();
    drainEvents();
    openBottomSheet(&window, new QWidget, {.heightShare = 1.0});
    drainEvents();
    bars.show({.text = "Saved", .durationMs = 2000});
    EXPECT_EQ(window.height() - (bars.bar()->y() + bars.bar()->height()), 24);
    clock->advance(2000);
}

}  // namespace

namespace {

// Drags the bar sideways by dx from its middle, negative to the left. The move comes in two steps,
// half and then all: -120 goes through -60.
void swipe(QWidget *bar, double dx) {
    const QPointF start(bar->width() / 2.0, bar->height() / 2.0);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
}

// A message kept until dismissed has no time: its close mark or the next message ends it, and the
// next one does not wait behind it. Every other message keeps its time and shows no close mark.
TEST_F(Overlay, AMessageKeptUntilDismissedEndsOnlyByItsCloseMarkOrTheNextMessage) {
    ScopedManualClock clock;
    SnackBarHost bars(&window);
    int slips = 0;
    const SnackBarMessage settled{.text = "ZRBW0002 settled · Split",
                                  .actionLabel = "PAID SLIP",
                                  .action = [&] { ++slips; },
                                  .untilDismissed = true};
    bars.show(settled);
    ASSERT_TRUE(bars.bar()->closeButton()->isVisibleTo(bars.bar()));
    // No timer is kept for it, although a message without a duration otherwise gets 4000 ms, as
    // the last steps show.
    EXPECT_EQ(clock->pendingTimers(), 0u);
    clock->advance(8 * 60 * 1000);
    EXPECT_TRUE(bars.isShowing()) << "no time of its own";
    QTest::mouseClick(bars.bar()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(bars.isShowing());
    EXPECT_EQ(slips, 0) << "closing is not the action";

    bars.show(settled);
    bars.show({.text = "Saved", .durationMs = 2000});
    EXPECT_EQ(bars.bar()->textLabel()->text(), QStringLiteral("Saved")) << "replaced at once";
    // Two timed messages would queue; one kept until dismissed makes way, so nothing waits.
    EXPECT_EQ(bars.waiting(), 0);
    EXPECT_FALSE(bars.bar()->closeButton()->isVisibleTo(bars.bar()));
    clock->advance(2000);
    EXPECT_FALSE(bars.isShowing()) << "the replaced message does not come back";

    bars.show({.text = "Printer offline"});
    clock->advance(3999);
    EXPECT_TRUE(bars.isShowing());
    clock->advance(1);
    EXPECT_FALSE(bars.isShowing()) << "4 s unless told otherwise";
}

TEST_F(Overlay, ASwipeSidewaysClosesTheBarAShortOneDoesNot) {
    ScopedManualClock clock;
    SnackBarHost bars(&window);
    bars.show({.text = "ZRBW0002 settled · Card", .untilDismissed = true});
    // A swipe too short to close must put the bar back exactly where it stood.
    const QPoint home = bars.bar()->pos();
    swipe(bars.bar(), 40);
    EXPECT_TRUE(bars.isShowing());
    EXPECT_EQ(bars.bar()->pos(), home);
    swipe(bars.bar(), -120);
    EXPECT_FALSE(bars.isShowing());
}

// Buttons kept clear: the bar stands beside them when it fits there, else above them, and it
// follows them as they show, grow and hide.
TEST_F(Overlay, ASnackBarStandsBesideOrAboveTheAreasKeptClear) {
    ScopedManualClock clock;
    SnackBarHost bars(&window);
    auto *buttons = new QWidget(&window);
    // The area spans x 600 to 992 and y 580 to 692. A bar 24 off the bottom ends at y 676, level
    // with it, so it has to fit in the 600 pixels to the left.
    buttons->setGeometry(600, 580, 392, 112);  // a panel's actions at the bottom right
    SnackBarHost::keepClear(buttons);
    buttons->show();
    bars.show({.text = "ZRBW0002 settled · Split", .untilDismissed = true});
    const int bottomGap = 24;
    QRect bar = bars.bar()->geometry();
    EXPECT_FALSE(bar.intersects(buttons->geometry()));
    EXPECT_EQ(window.height() - (bar.y() + bar.height()), bottomGap) << "beside, at its height";
    EXPECT_GE(bar.x(), 8);

    // Full width now, so the bar's one way out is up, to 572 or higher. Nothing new is shown: the
    // bar already up must follow.
    buttons->setGeometry(0, 580, 1000, 112);  // no room beside
    drainEvents();
    bar = bars.bar()->geometry();
    EXPECT_FALSE(bar.intersects(buttons->geometry()));
    EXPECT_LE(bar.bottom(), buttons->y() - 8) << "above";

    buttons->hide();
    drainEvents();
    EXPECT_EQ(window.height() - (bars.bar()->y() + bars.bar()->height()), bottomGap);
    // With the area hidden the bar goes back to the middle of the window.
    EXPECT_EQ(bars.bar()->x(), (window.width() - bars.bar()->width()) / 2);
    delete buttons;
}

TEST_F(Overlay, AMessageThatStaysComesDownWhenTheSheetUnderItCloses) {
    ScopedManualClock clock;
    SnackBarHost bars(&window);
    auto *sheet = openBottomSheet(&window, new QWidget, {.heightShare = 0.6});
    drainEvents();
    bars.show({.text = "ZRBW0002 settled · Split", .untilDismissed = true});
    EXPECT_LE(bars.bar()->geometry().bottom(), sheet->surface()->mapTo(&window, QPoint()).y() - 8);
    // The message has no time, so it is still up when the sheet closes and must drop to the usual
    // gap of 24 without being shown again.
    sheet->close();
    drainEvents();
    EXPECT_EQ(window.height() - (bars.bar()->y() + bars.bar()->height()), 24);
}

}  // namespace

/*
 * Checks that the waiter tablet's moving and status widgets follow the state fed to them. Printer
 * states go straight into a profile sheet, orders reach the header bell through an overridden
 * stream provider and a manual clock, and the nav, shimmer bar and stage card are driven through
 * their setters. The tests show a widget, change its input and then read flags such as pulsing()
 * or running(), so nothing depends on painted frames or on waiting for an animation.
 */
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/utils/clock.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/order/order_bottom_nav.h"
#include "features/waiter_tablet/shell/icon_circle_button.h"
#include "features/waiter_tablet/shell/profile_model.h"
#include "features/waiter_tablet/shell/profile_sheet.h"
#include "features/waiter_tablet/shell/tables_header.h"
#include "features/waiter_tablet/taking/kitchen_stage.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"
#include "features/waiter_tablet/widgets/shimmer_bar.h"
#include "features/waiter_tablet/widgets/stage_card.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace features::waiter_tablet;

namespace {

// The names become scan results in the order given, so a name's position is also the number in its
// tile's object name: with {"RPP02N", "MTP-II"}, "MTP-II" is "profileSheet.device.1".
PrinterState printer(PrinterConnectionStatus status, QStringList found = {}, std::optional<QString> error = {}) {
    PrinterState s;
    s.status = status;
    s.errorMessage = std::move(error);
    for (const QString &name : found) s.discoveredDevices.append(LeScanResult{nullptr, name, -50});
    return s;
}

// isVisibleTo(root) tells whether the widget would be seen once root is shown, so a hidden parent
// in between counts as hidden. A missing name records a failure as well as returning false;
// otherwise EXPECT_FALSE(shown(...)) would pass on a misspelt name.
bool shown(QWidget *root, const QString &name) {
    QWidget *w = root->findChild<QWidget *>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w && w->isVisibleTo(root);
}

}  // namespace

TEST(WaiterProfile, DeviceListErrorTileAndStatusDotFollowThePrinter) {
    state::ProviderContainer container;
    ProfileSheet sheet(container);
    auto *dot = sheet.findChild<PulseHalo *>(QStringLiteral("profileSheet.statusDot"));
    ASSERT_NE(dot, nullptr);
    sheet.show();

    sheet.showPrinter(printer(PrinterConnectionStatus::scanning));
    EXPECT_TRUE(shown(&sheet, "profileSheet.devices"));
    EXPECT_TRUE(dot->pulsing());
    // The trailing dot in the pattern keeps it to the numbered tiles; "profileSheet.devices", the
    // area around them, does not match.
    EXPECT_EQ(sheet.findChildren<QAbstractButton *>(QRegularExpression("^profileSheet\\.device\\.")).size(), 0);

    sheet.showPrinter(printer(PrinterConnectionStatus::scanning, {"RPP02N", "MTP-II"}));
    EXPECT_EQ(sheet.findChild<QAbstractButton *>("profileSheet.device.1")->text(), "MTP-II");
    EXPECT_TRUE(shown(&sheet, "profileSheet.device.1"));
    // Read from the size hint of the tile's parent, so the check needs no finished layout.
    EXPECT_GE(sheet.findChild<QAbstractButton *>("profileSheet.device.1")->parentWidget()->sizeHint().height(), 80);
    // The same devices again keep their tiles; a shorter list drops the rest.
    QAbstractButton *first = sheet.findChild<QAbstractButton *>("profileSheet.device.0");
    sheet.showPrinter(printer(PrinterConnectionStatus::scanning, {"RPP02N", "MTP-II"}));
    // Compares addresses rather than texts: a rebuilt tile with the same name would not do.
    EXPECT_EQ(sheet.findChild<QAbstractButton *>("profileSheet.device.0"), first);
    sheet.showPrinter(printer(PrinterConnectionStatus::connecting, {"RPP02N"}));
    // No events are drained first, so the dropped tile has to leave the sheet's object tree within
    // showPrinter itself. A tile merely hidden, or waiting for deleteLater, would still be found
    // here.
    EXPECT_EQ(sheet.findChild<QAbstractButton *>("profileSheet.device.1"), nullptr);
    EXPECT_TRUE(dot->pulsing());

    sheet.showPrinter(printer(PrinterConnectionStatus::error, {},
                              QStringLiteral("Bluetooth permission denied. Enable it in device settings.")));
    EXPECT_FALSE(shown(&sheet, "profileSheet.devices"));
    EXPECT_TRUE(shown(&sheet, "profileSheet.openSettings"));
    EXPECT_FALSE(dot->pulsing());
    // Same status as before with another message: the settings button depends on the error text,
    // not on the error status alone.
    sheet.showPrinter(printer(PrinterConnectionStatus::error, {}, QStringLiteral("Please turn on Bluetooth to find your printer.")));
    EXPECT_FALSE(shown(&sheet, "profileSheet.openSettings"));
    sheet.showPrinter(printer(PrinterConnectionStatus::connected));
    EXPECT_FALSE(dot->pulsing());
    EXPECT_EQ(printerStatusColor(PrinterConnectionStatus::connected), AppColors::neonGreen());
}

TEST(WaiterBell, BadgeAndPulseFollowTheOrdersAndTheThirtySecondTick) {
    const DateTime now = DateTime::local(2026, 3, 5, 20, 0, 0);
    // The clock starts at the instant the ages are counted from, so they do not drift with the
    // test's running time.
    ScopedManualClock clock(now.microsecondsSinceEpoch());
    const auto placed = [&](const QString &id, OrderStatus status, int64_t secondsAgo) {
        WaiterOrder o;
        o.id = id;
        o.status = status;
        o.tableNumber = 4;
        o.seatNumber = 1;
        o.createdAt = now.addSeconds(-secondsAgo);
        o.updatedAt = o.createdAt;
        return o;
    };
    // Shared with the override below, which reads the list again on each run, so the test can swap
    // the contents after the container is built.
    auto orders = std::make_shared<features::waiter::OrderList>(features::waiter::OrderList{
        placed("WO-new", OrderStatus::placed, 100), placed("WO-ready", OrderStatus::ready, 600)});
    state::ProviderContainer container({features::waiter::activeOrdersStreamProvider.overrideWith(
        [orders](state::Ref &) { return state::Stream<features::waiter::OrderList>::value(*orders); })});
    TablesHeader header(container);
    header.show();
    testing_support::drainEvents();
    auto *bell = header.findChild<IconCircleButton *>(names::kHeaderBell);
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->badge(), "2");
    EXPECT_TRUE(bell->pulsing()) << "a ready order makes the bell pulse";

    // Thirty seconds on, the placed order is past its two minutes as new: only the ready one is left.
    clock->advance(30'000);
    // The placed order was 100 seconds old and is now 130, beyond the 120 that count as new.
    testing_support::drainEvents();
    EXPECT_EQ(bell->badge(), "1");
    EXPECT_TRUE(bell->pulsing());

    *orders = {placed("WO-new", OrderStatus::placed, 10), placed("WO-ready", OrderStatus::served, 600)};
    // Assigning to *orders notifies nobody; invalidating makes the provider run again and emit the
    // new list. The new order's 10 seconds are counted from the start time, so it is 40 seconds
    // old on the advanced clock and still new.
    container.invalidate(features::waiter::activeOrdersStreamProvider);
    testing_support::drainEvents();
    EXPECT_EQ(bell->badge(), "1");
    EXPECT_FALSE(bell->pulsing()) << "a new order alone shows the count without the pulse";
}

TEST(WaiterPulses, HalosTickOnlyWhileShownAndTheBubbleHurriesWhileRecording) {
    OrderBottomNav nav;
    auto *bubble = nav.findChild<PulseHalo *>(QStringLiteral("orderTaking.voicePulse"));
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->pulsing());  // not shown yet
    nav.show();
    EXPECT_TRUE(bubble->pulsing());
    const int calm = bubble->halfPeriodMs();
    nav.setState(1, true);
    // Checks just the relation, so both speeds can be tuned as long as recording stays the quicker
    // one.
    EXPECT_LT(bubble->halfPeriodMs(), calm);
    nav.hide();
    EXPECT_FALSE(bubble->pulsing());

    ShimmerBar bar;
    bar.show();
    EXPECT_FALSE(bar.shimmering());  // empty
    bar.setProgress(0.5);
    EXPECT_TRUE(bar.shimmering());
    bar.setProgress(1.0);
    EXPECT_FALSE(bar.shimmering());  // done: a still, full bar
    // Back between empty and full first, so that hiding is what stops the shimmer; at 1.0 it would
    // be still already.
    bar.setProgress(0.25);
    bar.hide();
    EXPECT_FALSE(bar.shimmering());
}

TEST(WaiterPulses, OnlyTheActiveKitchenStagesGlowAndRunTheirDots) {
    StageCard card;
    card.show();
    card.setStages(stageRows(OrderStatus::preparing), stageProgress(OrderStatus::preparing),
                   sentProgressLabel(OrderStatus::preparing));
    // The expected flags come from the same rows the card was given. For preparing, rows 1 and 2
    // are active, row 0 is done and row 3 is pending.
    const std::array<StageRow, 4> rows = stageRows(OrderStatus::preparing);
    for (int i = 0; i < 4; ++i) {
        QWidget *row = card.findChild<QWidget *>(names::stageRow(i));
        ASSERT_NE(row, nullptr);
        const bool active = rows[std::size_t(i)].state == StageState::active;
        for (PulseHalo *glow : row->findChildren<PulseHalo *>()) EXPECT_EQ(glow->pulsing(), active) << i;
        // Each stage row must contain a PulsingDots, active or not, since the pointer is used
        // directly.
        EXPECT_EQ(row->findChild<PulsingDots *>()->running(), active) << i;
    }
    // The same card is reused, so this also shows that animations already running are stopped.
    card.setStages(stageRows(OrderStatus::served), 1.0, sentProgressLabel(OrderStatus::served));
    for (PulseHalo *glow : card.findChildren<PulseHalo *>()) EXPECT_FALSE(glow->pulsing());
    for (PulsingDots *dots : card.findChildren<PulsingDots *>()) EXPECT_FALSE(dots->running());
}

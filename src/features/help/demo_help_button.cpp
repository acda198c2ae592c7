/*
 * Puts a help button on screens that have a demo video, plays the video in a bottom sheet on a
 * tap, and opens it unasked if it has not been seen yet. A provider watcher runs refresh() when
 * the video configuration changes, which updates the visibility and may schedule the automatic
 * showing. Taps and automatic showing both end in showDemoVideo(), which looks the video up again
 * by its screen key.
 */
#include "features/help/demo_help_button.h"

#include "features/help/demo_player_sheet.h"
#include "features/help/demo_video_config.h"
#include "features/help/help_log.h"
#include "features/help/object_names.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_task.h"

#include <QEvent>
#include <QTimer>

namespace features::help {

// Provides the two functions as one value, so the button reaches the stored flags only through the
// provider.
const state::Provider<DemoSeenFlags> demoSeenFlagsProvider(QStringLiteral("demoSeenFlags"), [](state::Ref &) {
    return DemoSeenFlags{DemoSeen::isSeen, DemoSeen::markSeen};
});

// The key is taken by value so that the coroutine owns it across the wait. `map` and `video` are
// used only before that wait, so a configuration change while the sheet is open does not matter to
// them. A missing video ends it silently; play() therefore checks first and tells the user.
QCoro::Task<> showDemoVideo(QWidget *from, QString screenKey, state::ProviderContainer &container) {
    const DemoVideoMap &map = container.read(demoVideoConfigProvider);
    const DemoVideo *video = videoOf(map, screenKey);
    if (!video || !from) co_return;
    auto *sheet = new DemoPlayerSheet(video->url, sheetTitle(*video));
    auto showing = showBottomSheet(from, sheet, SheetOptions{0.92, true, 720});
    co_await showing;
}

DemoHelpButton::DemoHelpButton(QString screenKey, state::ProviderContainer &container, QWidget *parent)
    : QToolButton(parent), screenKey_(std::move(screenKey)),
      watcher_(new state::ProviderWatcher(this, [this] { refresh(); }, container)) {
    setUp();
}

void DemoHelpButton::setUp() {
    setObjectName(names::demoHelpPrefix + screenKey_);
    setIcon(lineIcon(LineIcon::helpOutline, AppColors::neonGreen(), 24));
    setIconSize(QSize(24, 24));
    // Larger than the 24 pixel icon, to give a finger enough to hit.
    setMinimumSize(44, 44);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("How to use this screen"));
    connect(this, &QToolButton::clicked, this, [this] { play(); });
    // Both this first refresh() and the next line may schedule an automatic showing; `autoTried_`
    // lets only one of them go on.
    watcher_->rebuild();
    scheduleAutoShow();
}

void DemoHelpButton::play() {
    // A tap always answers: the player (which says when the video cannot load), or why not.
    if (!videoOf(watcher_->read(demoVideoConfigProvider), screenKey_)) {
        helpLog(QStringLiteral("help tapped without a video for %1").arg(screenKey_));
        showSnackBar(this, SnackBarMessage{kNoDemoVideo});
        return;
    }
    widgets::start(this, QStringLiteral("Help"), [this]() -> QCoro::Task<> {
        co_await widgets::bound(this, showDemoVideo(this, screenKey_, watcher_->container()));
    });
}

void DemoHelpButton::refresh() {
    const bool has = videoOf(watcher_->watch(demoVideoConfigProvider), screenKey_) != nullptr;
    const bool changed = has != hasVideo_;
    hasVideo_ = has;
    // Visibility is settled before the signal goes out, so a listener finds the button in its new
    // state.
    showIfWanted();
    if (changed) emit hasVideoChanged(has);
    // Covers a configuration that arrives after an earlier try found no video.
    if (has && !autoTried_) scheduleAutoShow();
}

void DemoHelpButton::setShownInBar(bool shown) {
    shownInBar_ = shown;
    showIfWanted();
}

void DemoHelpButton::showIfWanted() {
    // Shown only inside its bar: a button without a parent would become a window of its own.
    setVisible(hasVideo_ && shownInBar_ && parentWidget());
}

bool DemoHelpButton::event(QEvent *event) {
    // Visibility depends on having a parent, and no provider change announces a new one, so
    // refresh() has to be triggered here.
    if (event->type() == QEvent::ParentChange) watcher_->rebuild();
    return QToolButton::event(event);
}

void DemoHelpButton::scheduleAutoShow() {
    // A zero timer fires once control is back in the event loop, after the constructor has
    // finished. With `this` as context it is dropped if the button is destroyed first.
    QTimer::singleShot(0, this, [this] { maybeAutoShow(); });
}

void DemoHelpButton::maybeAutoShow() {
    if (autoTried_) return;
    // Returns with `autoTried_` still false, so a later refresh() can try again.
    if (!videoOf(watcher_->read(demoVideoConfigProvider), screenKey_)) return;
    // Set before the first wait, so a second scheduled run cannot open the sheet too.
    autoTried_ = true;
    const DemoSeenFlags flags = watcher_->read(demoSeenFlagsProvider);
    widgets::start(this, QStringLiteral("Help"), [this, flags]() -> QCoro::Task<> {
        const bool seen = co_await widgets::bound(this, flags.isSeen(screenKey_));
        if (seen) co_return;
        // Marked before the sheet opens, so a video that is closed early or left midway does not
        // open by itself again.
        co_await widgets::bound(this, flags.markSeen(screenKey_));
        co_await widgets::bound(this, showDemoVideo(this, screenKey_, watcher_->container()));
    });
}

}  // namespace features::help

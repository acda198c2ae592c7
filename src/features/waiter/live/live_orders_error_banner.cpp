/*
 * Shows a tinted warning strip while the active order list reports an error. The constructor
 * builds the row and the watcher, then asks the watcher for a first rebuild. From then on
 * refresh() takes the visibility from the error provider. The same watcher also gives the retry
 * button its way to the container.
 */
#include "features/waiter/live/live_orders_error_banner.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace features::waiter {

LiveOrdersErrorBanner::LiveOrdersErrorBanner(state::ProviderContainer &container, QWidget *parent) : QFrame(parent) {
    setObjectName(names::kLiveOrdersErrorBanner);
    QColor tint = AppColors::error();
    // Alpha 28 of 255 is about 11 percent, so the background behind stays visible through the
    // colour.
    tint.setAlpha(28);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, tint);
    setPalette(tinted);
    // A child widget does not paint its palette's window colour unless this is on; the tint would
    // not show.
    setAutoFillBackground(true);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(18, 18));
    auto *text = new QLabel(QStringLiteral("Live orders connection lost"), this);
    text->setObjectName(names::kLiveOrdersErrorText);
    text->setTextFormat(Qt::PlainText);
    QPalette red = text->palette();
    red.setColor(QPalette::WindowText, AppColors::error());
    text->setPalette(red);

    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    auto *retry = AppButton::outlined(
        QStringLiteral("RETRY"),
        [this] {
            // Only restarts the list; the strip goes once a list arrives.
            watcher_->container().invalidate(activeOrdersStreamProvider);
        },
        this);
    retry->setObjectName(names::kLiveOrdersRetry);
    retry->setColor(AppColors::error());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(icon);
    // The stretch gives the spare width to the text and keeps the button at the far edge.
    row->addWidget(text, 1);
    row->addWidget(retry);
    // Must follow the assignment of watcher_, because refresh() reads through that pointer.
    watcher_->rebuild();
}

void LiveOrdersErrorBanner::refresh() {
    setVisible(watcher_->watch(activeOrdersErrorProvider).has_value());
}

}  // namespace features::waiter

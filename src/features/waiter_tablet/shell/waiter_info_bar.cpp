/*
 * Shows the signed-in waiter's name and offers the logout. Both work on the current waiter's
 * provider: refresh reads the name from it, and the button clears it before going to the login
 * page.
 */
#include "features/waiter_tablet/shell/waiter_info_bar.h"

#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/text_style.h"
#include "features/auth/current_staff_providers.h"
#include "features/waiter_tablet/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace features::waiter_tablet {

WaiterInfoBar::WaiterInfoBar(state::ProviderContainer &container, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("waiterInfoBar"));
    // The selector names this one object, so the border and background do not spread to the labels
    // and button inside.
    setStyleSheet(QStringLiteral("QFrame#waiterInfoBar{background:white;border-bottom:1px solid %1;}")
                      .arg(AppColors::surfaceBorder().name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    name_ = styledLabel(QString(), AppTypography::label(), this);
    name_->setObjectName(names::kInfoBarName);
    // A name containing markup shows as typed.
    name_->setTextFormat(Qt::PlainText);
    row->addWidget(Icon::label(Icon::person, AppColors::textSecondary(), 16, this));
    row->addWidget(name_, 1);
    auto *logout = new QPushButton(QStringLiteral("Logout"), this);
    logout->setIcon(Icon::icon(Icon::logout, AppColors::textPrimary(), 18));
    logout->setObjectName(names::kInfoBarLogout);
    logout->setMinimumHeight(44);
    logout->setFlat(true);
    connect(logout, &QPushButton::clicked, this, [this] {
        // The waiter is cleared first, as the navigation can take down the page holding this bar.
        // WaiterShell watches the same provider and turns to its spinner.
        watcher_->notifier(auth::currentWaiterProvider).setState(std::nullopt);
        if (Navigator *navigator = rootNavigator()) navigator->go(QStringLiteral("/login"));
    });
    row->addWidget(logout);
    // Created after name_, which the first refresh writes to.
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void WaiterInfoBar::refresh() {
    const auto &waiter = watcher_->watch(auth::currentWaiterProvider);
    name_->setText(waiter ? waiter->name : QStringLiteral("Loading..."));
}

}  // namespace features::waiter_tablet

/*
 * Explains why the app wants its permissions and lets the user grant them or skip. Both buttons
 * end in leave(), which asks for the permissions if wanted, stores that this step was shown, and
 * goes on to the route that routeAfterPermissions() picks. With permissions asked for, it also
 * starts a new attempt to connect the printer. A refused or failed request does not hold the user
 * here.
 */
#include "features/businesses/permission_onboarding_screen.h"

#include "features/businesses/businesses_providers.h"
#include "core/utils/result.h"
#include "features/businesses/businesses_log.h"
#include "features/businesses/object_names.h"
#include "features/businesses/permission_routing.h"
#include "features/businesses/widgets/text_button.h"
#include "features/signin/screen_helpers.h"

#include "core/printer/printer_providers.h"
#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::businesses {

namespace {

// Builds one line of the list: an icon beside a name and its explanation. The icon of 26 sits in a
// column fixed at 36, so the texts of the rows start at the same x, and it is aligned to the top
// so it stays beside the name when the explanation wraps.
QWidget *permissionRow(Icon::Name icon, const QString &name, const QString &line, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(14);
    QLabel *glyph = Icon::label(icon, AppColors::neonGreen(), 26, row);
    glyph->setFixedWidth(36);
    glyph->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(name, AppTypography::headingSmall(), row));
    QLabel *explain = styledLabel(line, AppTypography::bodySmall(), row);
    explain->setWordWrap(true);
    explain->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(explain);
    layout->addLayout(texts, 1);
    return row;
}

}  // namespace

PermissionOnboardingScreen::PermissionOnboardingScreen(Navigator &navigator, QWidget *parent)
    : QWidget(parent),
      navigator_(navigator),
      watcher_(new state::ProviderWatcher(
          this, [] {}, navigator.container())) {
    setObjectName(QLatin1String(names::kPermissions));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Filled in by centredScrollColumn() through its last argument, so it can be used only after
    // that call.
    QVBoxLayout *column = nullptr;
    QWidget *columnWidget = signin::centredScrollColumn(this, outer, 480, column);
    column->setSpacing(12);
    // Together with the stretch at the end this centres the content vertically when there is
    // height to spare.
    column->addStretch(1);

    QLabel *badge = Icon::label(Icon::shield, AppColors::neonGreen(), 48, columnWidget);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(88, 88);
    // A radius of 44 on a square of 88 makes a circle. The rule is appended to the label's present
    // style sheet, since setting it alone would drop what Icon::label() may have put there.
    badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 44px; }")
                                                   .arg(cssColor(AppColors::railIndicator())));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel *title = styledLabel(QStringLiteral("Setup Permissions"), AppTypography::headingLarge(), columnWidget);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *lead = styledLabel(QStringLiteral("Zerbano POS needs a few permissions for printing and alerts."),
                               AppTypography::bodyMedium(), columnWidget);
    lead->setAlignment(Qt::AlignCenter);
    lead->setWordWrap(true);
    lead->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(lead);
    column->addSpacing(12);
    column->addWidget(permissionRow(Icon::bluetooth, QStringLiteral("Bluetooth"),
                                    QStringLiteral("Discover & connect your thermal printer for bill printing."),
                                    columnWidget));
    column->addWidget(permissionRow(
        Icon::place, QStringLiteral("Location"),
        QStringLiteral("Required by Android to scan for Bluetooth devices. We don't track your location."),
        columnWidget));
    column->addWidget(permissionRow(Icon::notificationsActive, QStringLiteral("Notifications"),
                                    QStringLiteral("Daily sales summary and important owner alerts."), columnWidget));
    column->addSpacing(16);

    allow_ = AppButton::primary(
        QStringLiteral("ALLOW PERMISSIONS"), [this] { allow(); }, columnWidget);
    allow_->setButtonIcon(Icon::icon(Icon::arrowForward, AppColors::background(), 20));
    allow_->setLayoutDirection(Qt::RightToLeft);  // the arrow after the words
    allow_->setObjectName(QLatin1String(names::kPermissionsAllow));
    allow_->setFillWidth();
    allow_->setMinimumHeight(52);
    column->addWidget(allow_);
    skip_ = textButton(
        QStringLiteral("Skip for now"), [this] { skip(); }, columnWidget);
    skip_->setObjectName(QLatin1String(names::kPermissionsSkip));
    column->addWidget(skip_, 0, Qt::AlignHCenter);
    QLabel *foot = styledLabel(QStringLiteral("You can enable these anytime from Settings → Bluetooth Printer."),
                               AppTypography::bodySmall(), columnWidget);
    foot->setAlignment(Qt::AlignCenter);
    foot->setWordWrap(true);
    foot->setProperty("tone", QStringLiteral("muted"));
    column->addWidget(foot);
    column->addStretch(1);
}

// Locks both buttons before the request starts, so that neither a second press nor "Skip for now"
// can start another way out while the system asks.
void PermissionOnboardingScreen::allow() {
    if (busy_) return;
    busy_ = true;  // never cleared: the page is left afterwards
    allow_->setLoading(true);
    allow_->setEnabled(false);
    skip_->setEnabled(false);
    leave(true);
}

// Goes on without asking for anything; it has no effect once allow() has begun.
void PermissionOnboardingScreen::skip() {
    if (busy_) return;
    leave(false);
}

// Does the shared way out in a fixed order: ask, store the flag, reconnect the printer, navigate.
// The first and third steps run only with askFirst, and their failures are logged without stopping
// the rest.
void PermissionOnboardingScreen::leave(bool askFirst) {
    widgets::start(this, QStringLiteral("permissions"), [this, askFirst]() -> QCoro::Task<> {
        state::ProviderContainer &container = watcher_->container();
        if (askFirst) {
            try {
                const PermissionRequest request = container.read(permissionRequestProvider);
                auto asking = widgets::bound(this, request());
                co_await asking;
            } catch (const widgets::WidgetGone &) {
                throw;
            } catch (...) {
                // The answers are not examined; a failed request only says so in the log.
                businessesLog(QStringLiteral("permission request failed: %1").arg(utils::currentCause()));
            }
        }
        // Stored after skipping too, so the flag means that the step was dealt with, not that
        // anything was granted.
        const DeviceFlags flags = container.read(deviceFlagsProvider);
        auto storing = widgets::bound(this, flags.set(QString::fromLatin1(kPermissionsAsked)));
        // A flag not kept (logged) only asks again on the next start.
        static_cast<void>(co_await storing);
        // Comes after the request because a printer that could not be reached without the
        // permissions may be reachable now.
        if (askFirst) {
            try {
                // Not awaited, so a slow printer does not delay leaving the page. The catch below
                // covers getting the service and making the call; the task itself is left to
                // fireAndForget.
                async::fireAndForget(container.notifier(printerServiceProvider).retryAutoConnect(),
                                     QStringLiteral("Printer"));
            } catch (...) {
                // No printer service to start: nothing to reconnect.
                businessesLog(QStringLiteral("printer not reconnected: %1").arg(utils::currentCause()));
            }
        }
        // The next route is worked out last, after the flag has been written, and navigation waits
        // for it.
        auto routing = widgets::bound(this, routeAfterPermissions(container));
        const QString route = co_await routing;
        navigator_.go(route);
    });
}

}  // namespace features::businesses

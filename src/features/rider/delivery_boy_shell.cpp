/*
 * Runs the rider's home screen: three tabs, alerts for new work, claiming of orders, logout and a
 * repeating position report. Provider listeners feed changes to RiderAlerts, which calls back
 * through hooks when an alert is to be shown. An accepted offer is claimed first and then opened,
 * while an assigned order is opened directly. The listeners use alerts_ and the hooks use
 * watcher_, so the constructor creates alerts_ first, then watcher_, then the listeners. leaving_
 * is shared by refresh() and logout() so that only one of them navigates to the login page.
 */
#include "features/rider/delivery_boy_shell.h"

#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/auth/auth_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/rider/code_sheets.h"
#include "features/rider/delivery_order_detail_screen.h"
#include "features/rider/driver_online.h"
#include "features/rider/new_order_alert.h"
#include "features/rider/object_names.h"
#include "features/rider/rider_alerts.h"
#include "features/rider/rider_position.h"
#include "features/rider/rider_providers.h"
#include "features/rider/widgets/rider_tabs.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/auth/current_staff_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace features::rider {

namespace {

const QString kTag = QStringLiteral("rider");
// These three lists are indexed by tab number, as are the pages added to tabs_, so an entry added
// or moved in one needs the same change in the others. Tab 0, for instance, is "Deliveries" in the
// title but "Orders" in the bottom bar.
const QStringList kTitles{QStringLiteral("Deliveries"), QStringLiteral("Earnings"), QStringLiteral("Profile")};
const QStringList kNav{QStringLiteral("Orders"), QStringLiteral("Earnings"), QStringLiteral("Profile")};
const std::array<Icon::Name, 3> kNavIcons{Icon::receiptLong, Icon::wallet, Icon::person};

// Two answers have their own wording; any other text, a failure included, falls through to the
// last line. For "ok" and number 42 the message begins "Order #42 is yours".
QString claimMessage(const QString &answer, const QString &number) {
    if (answer == QLatin1String("ok")) return QStringLiteral("Order #%1 is yours — the address is in MY DELIVERIES.").arg(number);
    if (answer == QLatin1String("taken")) return QStringLiteral("Another rider got that one first.");
    return QStringLiteral("That order is no longer available.");
}

}  // namespace

DeliveryBoyShell::DeliveryBoyShell(state::ProviderContainer &container) {
    setObjectName(names::kShell);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget;
    auto *barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(16, 10, 16, 6);
    barColumn->setSpacing(0);
    title_ = styledLabel(QString(), AppTypography::headingSmall());
    title_->setObjectName(names::kShellTitle);
    riderName_ = styledLabel(QString(), AppTypography::bodySmall());
    riderName_->setObjectName(names::kShellRider);
    // Plain text keeps characters such as < in a name from being read as markup.
    riderName_->setTextFormat(Qt::PlainText);
    riderName_->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::neonGreen().name()));
    barColumn->addWidget(title_);
    barColumn->addWidget(riderName_);
    layout->addWidget(bar);

    TabActions actions;
    // Waits until the detail screen's route has given its result, and only then tells alerts_ that
    // the shell is uncovered again. The order is copied into the task because the reference is
    // good only during the call.
    actions.openOrder = [this](const WaiterOrder &order) {
        widgets::start(this, kTag, [this, order]() -> QCoro::Task<> {
            co_await widgets::bound(this, openOrder(order));
            alerts_->backOnTop();
        });
    };
    actions.claimOrder = [this](const WaiterOrder &order) { claimFromCard(order); };
    actions.logout = [this] { logout(); };
    tabs_ = new QStackedWidget;
    tabs_->addWidget(new OrdersTab(container, actions));
    tabs_->addWidget(new EarningsTab(container));
    tabs_->addWidget(new ProfileTab(container, actions));
    layout->addWidget(tabs_, 1);

    auto *nav = new QFrame;
    nav->setObjectName(QStringLiteral("riderShell.nav"));
    // The object name contains a dot, which a style sheet would read as the start of a class
    // selector, so the selector escapes it.
    nav->setStyleSheet(QStringLiteral("QFrame#riderShell\\.nav { background: rgba(244,246,248,230); border-top: 1px solid %1; }")
                           .arg(AppColors::surfaceBorder().name()));
    auto *navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(8, 4, 8, 4);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QToolButton;
        button->setText(kNav[i]);
        button->setObjectName(names::shellTab(i));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        button->setMinimumHeight(56);
        // The index is captured by value, since the loop counter is gone by the time a button is
        // clicked.
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        navRow->addWidget(button, 1);
        nav_.push_back(button);
    }
    layout->addWidget(nav);

    // The hooks look up watcher_ when they are called, not here. It is still unset while
    // RiderAlerts is being constructed, so that constructor must not call them.
    RiderAlerts::Hooks hooks;
    hooks.online = [this] { return watcher_->read(driverOnlineProvider); };
    hooks.onTop = [this] { return onTop(); };
    hooks.activeLoaded = [this] { return watcher_->read(activeOrdersLoadedProvider); };
    hooks.offers = [this] { return watcher_->read(availableDeliveryOffersProvider); };
    hooks.assigned = [this] { return watcher_->read(myAssignedDeliveriesProvider); };
    hooks.askToTakeOffer = [this](WaiterOrder order) { return presentOffer(std::move(order)); };
    hooks.presentAssigned = [this](WaiterOrder order) { return presentAssigned(std::move(order)); };
    alerts_ = std::make_unique<RiderAlerts>(std::move(hooks));

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    // The online state is passed on whether or not a rider is signed in; the three listeners below
    // also require a rider.
    watcher_->listen(driverOnlineProvider, state::Listener<bool>([this](const bool *, const bool &online) {
                         alerts_->onlineChanged(online);
                     }));
    watcher_->listen(availableDeliveryOffersProvider, state::Listener<Orders>([this](const Orders *, const Orders &next) {
                         if (watcher_->read(riderProvider)) alerts_->offersChanged(next);
                     }),
                     true);
    watcher_->listen(activeOrdersLoadedProvider, state::Listener<bool>([this](const bool *, const bool &loaded) {
                         if (loaded && watcher_->read(riderProvider)) alerts_->listLoaded();
                     }));
    watcher_->listen(myAssignedDeliveriesProvider, state::Listener<Orders>([this](const Orders *, const Orders &next) {
                         if (watcher_->read(riderProvider)) alerts_->assignedChanged(next);
                     }),
                     true);
    // Needs the labels built above, because the rebuild callback is refresh(), which writes the
    // rider's name.
    watcher_->rebuild();
    selectTab(0);
    // The first report is due after one full interval, 15 seconds from now, and pushPosition()
    // then schedules each later one.
    positionTimer_ = Clock::instance().schedule(kPositionEveryMs, [this] { pushPosition(); });
    // Put off to the event loop so that the permission request starts after the constructor has
    // finished. The service may be left empty, in which case nothing is asked.
    QTimer::singleShot(0, this, [this] {
        const PresenceServices services = watcher_->read(presenceServicesProvider);
        if (services.ensurePermission) async::fireAndForget(services.ensurePermission(), kTag);
    });
}

// The timer callback holds a bare this, so a pending one has to be cancelled before the shell
// goes. An id of 0 means nothing was scheduled.
DeliveryBoyShell::~DeliveryBoyShell() {
    if (positionTimer_) Clock::instance().cancel(positionTimer_);
}

// Expects a tab from 0 to 2, as it indexes kTitles directly. Every button is restyled on each
// call, which also resets the one chosen before.
void DeliveryBoyShell::selectTab(int tab) {
    tab_ = tab;
    tabs_->setCurrentIndex(tab);
    title_->setText(kTitles[tab]);
    for (int i = 0; i < int(nav_.size()); ++i) {
        const bool chosen = i == tab;
        QToolButton *button = nav_[std::size_t(i)];
        button->setIcon(Icon::icon(kNavIcons[std::size_t(i)], chosen ? AppColors::neonGreen() : AppColors::textSecondary(), 24));
        button->setStyleSheet(chosen ? QStringLiteral("color: %1; font-weight: 700;").arg(AppColors::neonGreen().name())
                                     : QString());
    }
}

void DeliveryBoyShell::refresh() {
    const std::optional<StaffMember> rider = watcher_->watch(riderProvider);
    riderName_->setText(rider ? rider->name : QString());
    if (rider || leaving_) return;
    leaving_ = true;
    // Navigation waits for the event loop because it may remove this very screen, which must not
    // happen in the middle of a rebuild. With this as the context, the call is dropped if the
    // shell is destroyed first.
    QTimer::singleShot(0, this, [] {
        if (Navigator *navigator = rootNavigator()) navigator->go(QStringLiteral("/login"));
    });
}

// True only when this shell is the navigator's top screen and no overlay lies over it. Having no
// overlay host counts as having no overlay.
bool DeliveryBoyShell::onTop() const {
    Navigator *navigator = rootNavigator();
    if (!navigator || !navigator->top() || navigator->top()->screen() != this) return false;
    OverlayHost *overlay = OverlayHost::of(const_cast<DeliveryBoyShell *>(this));
    return !overlay || overlay->depth() == 0;
}

// Returns true once the order is claimed and its detail screen has been left again, so the caller
// waits through the whole visit. Declining, a missing rider and a refused claim all give false.
QCoro::Task<bool> DeliveryBoyShell::presentOffer(WaiterOrder order) {
    QPointer<DeliveryBoyShell> self(this);
    const std::optional<StaffMember> rider = watcher_->read(riderProvider);
    if (!rider) co_return false;
    haptics::heavyImpact();
    auto showing = showNewOrderAlert(this, order, *watcher_->read(settingsProvider), false);
    const bool yes = co_await showing;
    // The shell may be destroyed while the alert is open, so self is tested before any member is
    // used.
    if (!self || !yes) co_return false;
    const delivery::DeliveryOrderCalls calls = watcher_->read(delivery::deliveryOrderCallsProvider);
    auto claiming = calls.claim(order.id, rider->id, rider->name, std::nullopt);
    const QString answer = co_await claiming;
    // The server may have accepted the claim even though the shell is gone, so the true result is
    // still returned, without message or navigation.
    if (!self) co_return answer == QLatin1String("ok");
    if (answer != QLatin1String("ok")) {
        message(claimMessage(answer, order.displayOrderNumber()));
        co_return false;
    }
    // Marked before the detail screen opens, because the claimed order can turn up in the assigned
    // list while that screen is showing and should not be alerted as new work.
    alerts_->markAssignedSeen(order.id);
    auto opening = openOrder(order);
    co_await opening;
    co_return true;
}

// The order already belongs to the rider, so there is no claim step: a yes opens it and anything
// else just ends the alert.
QCoro::Task<> DeliveryBoyShell::presentAssigned(WaiterOrder order) {
    QPointer<DeliveryBoyShell> self(this);
    if (!watcher_->read(riderProvider)) co_return;
    haptics::heavyImpact();
    auto showing = showNewOrderAlert(this, order, *watcher_->read(settingsProvider), true);
    const bool yes = co_await showing;
    if (!self || !yes) co_return;
    auto opening = openOrder(order);
    co_await opening;
}

// Finishes when the pushed route gives its result, which lets callers treat it as a visit to the
// screen. It returns at once when there is no navigator, rider or route. No member is used after
// the wait, so no check on the shell is needed here.
QCoro::Task<> DeliveryBoyShell::openOrder(WaiterOrder order) {
    Navigator *navigator = rootNavigator();
    const std::optional<StaffMember> rider = watcher_->read(riderProvider);
    if (!navigator || !rider) co_return;
    auto *screen = new DeliveryOrderDetailScreen(order.id, order, rider->id, rider->name, watcher_->container());
    navigator->pushScreen(QStringLiteral("/delivery/order/") + order.id, screen);
    Route *route = Route::of(screen);
    if (!route) co_return;
    co_await route->result();
}

void DeliveryBoyShell::claimFromCard(const WaiterOrder &order) {
    const QString number = order.displayOrderNumber();
    // A PIN of only spaces counts as none and takes the direct claim below.
    if (!order.pickupPin.value_or(QString()).trimmed().isEmpty()) {
        widgets::start(this, kTag, [this, order, number]() -> QCoro::Task<> {
            const bool claimed = co_await widgets::bound(this, showPickupPinSheet(this, watcher_->container(), order));
            if (claimed) message(claimMessage(QStringLiteral("ok"), number));
            // Runs whether or not the claim succeeded, since the sheet covered the shell in both
            // cases. The direct claim below opens nothing over it and so has no such call.
            alerts_->backOnTop();
        });
        return;
    }
    const std::optional<StaffMember> rider = watcher_->read(riderProvider);
    if (!rider) {
        message(QStringLiteral("Sign in again — your session has expired."));
        return;
    }
    const delivery::DeliveryOrderCalls calls = watcher_->read(delivery::deliveryOrderCallsProvider);
    // Everything the task needs is captured by copy, including the rider as read at the tap, so a
    // change of sign-in during the claim does not alter who it is made for.
    widgets::start(this, kTag, [this, calls, order, number, rider = *rider]() -> QCoro::Task<> {
        const QString answer = co_await widgets::bound(this, calls.claim(order.id, rider.id, rider.name, std::nullopt));
        message(claimMessage(answer, number));
    });
}

void DeliveryBoyShell::logout() {
    widgets::start(this, kTag, [this]() -> QCoro::Task<> {
        ConfirmText text;
        text.title = QStringLiteral("Log out?");
        text.message = QStringLiteral("You will need your mobile + PIN to log back in.");
        text.confirmLabel = QStringLiteral("Log out");
        const bool out = co_await widgets::bound(this, showConfirmDialog(this, text));
        if (!out) co_return;
        // From here on the steps work through the container and not through watcher_.
        state::ProviderContainer *c = &watcher_->container();
        // Set before the staff entry is cleared: refresh() then sees that the shell is already
        // leaving and does not navigate a second time.
        leaving_ = true;
        // Offline first, so the desk stops offering this rider; at most 3 s, failures ignored.
        auto reporting = async::withTimeout(c->notifier(driverOnlineProvider).setOnline(false), 3'000);
        co_await reporting;
        c->notifier(auth::currentDeliveryStaffProvider).setState(std::nullopt);
        auto leaving = c->notifier(authProvider).logout();
        co_await leaving;
        if (Navigator *navigator = rootNavigator()) navigator->go(QStringLiteral("/login"));
    });
}

void DeliveryBoyShell::pushPosition() {
    // Scheduled before any of the early returns, so a round with no rider, no orders or a report
    // still running does not end the cycle. Storing the new id keeps the destructor cancelling the
    // pending timer.
    positionTimer_ = Clock::instance().schedule(kPositionEveryMs, [this] { pushPosition(); });
    // Skips this round while an earlier report is unfinished. For example, one that takes 40
    // seconds makes the rounds at 15 and 30 seconds after its start do nothing.
    if (*positionRunning_) return;
    const std::optional<StaffMember> rider = watcher_->read(riderProvider);
    if (!rider) return;
    const Orders out = ordersToLocate(waiter::servedList(watcher_->read(waiter::activeOrdersStreamProvider)), rider->id);
    if (out.empty()) return;
    *positionRunning_ = true;
    // The flag is a shared pointer because the report can outlive the shell. This class only ever
    // sets it to true, so the report has to set it back to false for later rounds to send.
    async::fireAndForget(pushRiderPosition(out, watcher_->read(riderPositionServicesProvider), positionRunning_), kTag);
}

void DeliveryBoyShell::message(const QString &text, int64_t ms) {
    SnackBarMessage m;
    m.text = text;
    m.durationMs = ms;
    showSnackBar(this, std::move(m));
}

}  // namespace features::rider

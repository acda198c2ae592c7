/*
 * Keeps the cashier's top bar in step with the cart, settings, meal, counts and its own width.
 * refresh() watches those sources, has TopBarModel make a view of them and compares it with the
 * last one; a view of the same shape only restyles the present widgets, any other shape builds
 * them anew. Taps write to the providers or open an entry, and the changed state comes back
 * through refresh(). In the compact arrangement placeCounters() also moves the counters between
 * the title row and the wrapping row. The refresh flag lives in the bar itself, so a running sync
 * outlasts a rebuild of the buttons.
 */
#include "features/cashier/screen/cashier_top_bar.h"

#include "core/router/shell_providers.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/order/cashier_log.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/cashier_screen_providers.h"
#include "features/cashier/screen/object_names.h"
#include "features/cashier/screen/top_bar_pills.h"
#include "features/help/demo_help_button.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace features::cashier {

namespace {

QString pillObjectName(const TopBarPill &pill) {
    switch (pill.action) {
        case PillAction::meal:
            // Meal pills share one action, so their name comes from the value: "Lunch" is named
            // with "lunch".
            return names::pillName(pill.value.toLower());
        case PillAction::parcel:
            return names::pillName(QStringLiteral("parcel"));
        case PillAction::delivery:
            return names::pillName(QStringLiteral("delivery"));
        case PillAction::dining:
            return names::pillName(QStringLiteral("dining"));
        case PillAction::online:
            return names::pillName(QStringLiteral("online"));
        case PillAction::parcelPay:
            return names::pillName(QStringLiteral("parcelPay"));
        case PillAction::pending:
            return names::pillName(QStringLiteral("pending"));
        case PillAction::deliveryOrders:
            return names::pillName(QStringLiteral("deliveries"));
        case PillAction::orders:
            return names::pillName(QStringLiteral("orders"));
    }
    return {};
}

void showFloatingMessage(QWidget *from, const QString &text, int64_t durationMs) {
    // The bar may be hidden by the time a slow task ends; the message is then dropped.
    if (!from || !from->isVisible()) return;
    showSnackBar(from, {.text = text, .durationMs = durationMs});
}

}  // namespace

CashierTopBar::CashierTopBar(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(names::kTopBar);
    // Has to exist before the first build, since rebuild() adds its content through layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    // A meal picked on another counter is picked here too; loading and errors change nothing.
    watcher_->listen<state::AsyncValue<std::optional<QString>>>(
        activeMealPeriodStreamProvider,
        [this](const state::AsyncValue<std::optional<QString>> *,
               const state::AsyncValue<std::optional<QString>> &next) {
            // The pointer is null when there is no value yet, but an empty optional behind it is a
            // real value: no meal is chosen, and that is followed too.
            if (const std::optional<QString> *meal = next.valueOrNull()) followCloudMeal(*meal);
        },
        true);
    watcher_->rebuild();
}

void CashierTopBar::followCloudMeal(const std::optional<QString> &meal) {
    // Stops the echo of this counter's own tap: tapPill() has set the same meal already, so its
    // return from the cloud changes nothing.
    if (watcher_->read(cashierMealTimeProvider) == meal) return;
    watcher_->notifier(cashierMealTimeProvider).setState(meal);
}

void CashierTopBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Height plays no part in the view. placeCounters() is called as well because a new width can
    // leave the view equal, in which case refresh() returns early although the room has changed.
    if (event->size().width() != event->oldSize().width()) {
        refresh();
        placeCounters();
    }
}

// On a phone the counters stand in the title row while they fit beside the title and the
// buttons there, so the meal and order-type groups keep a row to themselves and a lone counter
// does not take a line of its own; otherwise they wrap after the groups.
void CashierTopBar::placeCounters() {
    // Both rows are null in the wide arrangement, where the counters have a fixed place.
    if (!titleRow_ || !wrapRow_ || counters_.empty()) return;
    // For example, a width of 400 less margins of 12 and 12 leaves 376. Four fixed items of 80,
    // 36, 36 and 36 with three gaps of 10 take 218, so 158 remain. Two counters of 70 need 140
    // plus two gaps, 160, and stay below; from a width of 402 they fit.
    const QMargins margins = layout()->contentsMargins();
    int room = width() - margins.left() - margins.right();
    int taken = 0;
    int items = 0;
    for (int i = 0; i < titleRow_->count(); ++i) {
        QWidget *w = titleRow_->itemAt(i)->widget();
        // Counters already up here are left out, so the room comes out the same wherever they
        // stand and the choice cannot flip back and forth. The stretch has no widget and is
        // skipped too.
        if (!w || w->isHidden() || std::find(counters_.begin(), counters_.end(), w) != counters_.end()) continue;
        taken += w->sizeHint().width();
        ++items;
    }
    int need = 0;
    for (QWidget *group : counters_) need += group->sizeHint().width();
    room -= taken + titleRow_->spacing() * (items - 1);
    const bool up = need + titleRow_->spacing() * int(counters_.size()) <= room;
    // countersUp_ must match where the groups really are, as the moves below take them out of the
    // row it names.
    if (up == countersUp_) return;
    countersUp_ = up;
    for (QWidget *group : counters_) {
        // In the title row they must not hold the bar wider than it is given, or a narrower
        // window could never send them back down.
        group->setMinimumWidth(up ? 1 : 0);
        if (up) {
            wrapRow_->removeWidget(group);
        } else {
            titleRow_->removeWidget(group);
            wrapRow_->addWidget(group);
        }
    }
    if (up) {
        // After the title's stretch, in their order, before the help and the two buttons.
        int at = 2;
        for (QWidget *group : counters_) titleRow_->insertWidget(at++, group);
    }
}

void CashierTopBar::refresh() {
    TopBarInput input;
    input.width = width();
    input.cart = &watcher_->watch(currentOrderProvider);
    // The cart and settings are passed as pointers for this call only; the view is what is kept.
    input.settings = watcher_->watch(settingsProvider).get();
    input.meal = watcher_->watch(cashierMealTimeProvider);
    input.fullscreen = watcher_->watch(billFullscreenProvider);
    input.counts = watcher_->watch(topBarCountsProvider);
    TopBarView view = TopBarModel::viewOf(input);
    if (built_ && view == view_) return;
    // The shape is compared before view_ is replaced, and view_ is replaced before either branch,
    // because both draw from it.
    const bool sameShape = built_ && shapeOf(view) == shape_;
    view_ = std::move(view);
    if (sameShape)
        updateInPlace();
    else
        rebuild();
}

// What decides the bar's widgets: the arrangement and the pills shown, in order.
std::vector<int> CashierTopBar::shapeOf(const TopBarView &view) const {
    // Texts, counts and selection are left out on purpose: a counter going from 3 to 4 keeps the
    // shape and is updated in place, while a counter that appears or goes forces a rebuild.
    std::vector<int> shape{view.compact ? 1 : 0, view.showTitle ? 1 : 0};
    for (const TopBarPill &pill : shownPills(view)) shape.push_back(int(pill.action));
    return shape;
}

std::vector<TopBarPill> CashierTopBar::shownPills(const TopBarView &view) const {
    // This order, meals, order types, online, counters, must stay the order in which rebuild()
    // fills pills_, because updateInPlace() pairs the two by index.
    std::vector<TopBarPill> all = view.meals;
    all.insert(all.end(), view.orderTypes.begin(), view.orderTypes.end());
    if (view.online) all.push_back(*view.online);
    all.insert(all.end(), view.counters.begin(), view.counters.end());
    std::vector<TopBarPill> shown;
    for (const TopBarPill &pill : all)
        if (hasEntry(pill.action)) shown.push_back(pill);
    return shown;
}

// Same widgets, new looks: selection changes ease in over 180 ms.
void CashierTopBar::updateInPlace() {
    const std::vector<TopBarPill> pills = shownPills(view_);
    for (std::size_t i = 0; i < pills.size() && i < pills_.size(); ++i) pills_[i]->setPill(pills[i]);
    fullscreen_->setIcon(view_.fullscreenIcon);
    fullscreen_->setActive(view_.fullscreen);
    fullscreen_->setToolTip(view_.fullscreen ? QStringLiteral("Exit full screen") : QStringLiteral("Full screen"));
    placeCounters();  // a counter's new number can change its width
}

bool CashierTopBar::hasEntry(PillAction action) const {
    // Read, not watched: a change of the entries alone does not refresh the bar.
    const CounterEntries &entries = watcher_->read(counterEntriesProvider);
    switch (action) {
        case PillAction::online:
            return bool(entries.openOnlineOrder);
        case PillAction::parcelPay:
            return bool(entries.openParcelPayments);
        case PillAction::pending:
            return bool(entries.openPendingBills);
        case PillAction::orders:
            return bool(entries.openKitchenLive);
        case PillAction::deliveryOrders:
            return bool(entries.openDeliveryOrders);
        default:
            // Meal, parcel, delivery and dining change the meal or the cart by themselves, so they
            // are shown even without a dialog to open.
            return true;
    }
}

void CashierTopBar::rebuild() {
    built_ = true;
    shape_ = shapeOf(view_);
    pills_.clear();
    const bool spinning = refreshing_;
    // Deletion is put off because a click on a button inside the old content may be what led here,
    // and its signal may still be running.
    if (content_) content_->deleteLater();
    content_ = new QWidget(this);
    layout()->addWidget(content_);

    // Makes a group of the pills that have an entry, or returns null when none has, so that no
    // empty frame is shown. Callers must check for null.
    const auto pillsGroup = [this](const std::vector<TopBarPill> &pills) -> SegmentGroup * {
        auto *group = new SegmentGroup;
        int shown = 0;
        for (const TopBarPill &pill : pills) {
            if (!hasEntry(pill.action)) continue;
            auto *button = new SegmentPill(pill);
            button->setObjectName(pillObjectName(pill));
            // The pill is asked for at the click, not captured, because updateInPlace() may have
            // given the button a newer one.
            connect(button, &QAbstractButton::clicked, this, [this, button] { tapPill(button->pill()); });
            pills_.push_back(button);
            group->addPill(button);
            ++shown;
        }
        if (shown == 0) {
            delete group;
            return nullptr;
        }
        return group;
    };
    // A braced list is evaluated left to right, so the meals enter pills_ before the order types,
    // as shownPills() expects.
    std::vector<SegmentGroup *> left{pillsGroup(view_.meals), pillsGroup(view_.orderTypes)};
    if (view_.online) left.push_back(pillsGroup({*view_.online}));
    std::vector<SegmentGroup *> counters;
    // Each counter gets a group of its own, so they can wrap one by one.
    for (const TopBarPill &pill : view_.counters) counters.push_back(pillsGroup({pill}));

    refresh_ = new SquareIconButton(Icon::refresh);
    refresh_->setObjectName(names::kRefresh);
    refresh_->setToolTip(QStringLiteral("Refresh"));
    connect(refresh_, &QAbstractButton::clicked, this, &CashierTopBar::refreshFromCloud);
    // A rebuild during a sync makes a new button, which has to take over the spin.
    if (spinning) refresh_->setSpinning(true);
    auto *fullscreen = new SquareIconButton(view_.fullscreenIcon);
    fullscreen_ = fullscreen;
    fullscreen->setObjectName(names::kFullscreen);
    fullscreen->setActive(view_.fullscreen);
    fullscreen->setToolTip(view_.fullscreen ? QStringLiteral("Exit full screen") : QStringLiteral("Full screen"));
    connect(fullscreen, &QAbstractButton::clicked, this,
            [this] { watcher_->notifier(billFullscreenProvider).setState(!view_.fullscreen); });
    QLabel *title = styledLabel(QStringLiteral("Cashier"), AppTypography::headingSmall());
    title->setObjectName(names::kTopBarTitle);

    // These pointed into the old content. Left null, they also tell placeCounters() that the wide
    // arrangement is in use.
    titleRow_ = nullptr;
    wrapRow_ = nullptr;
    counters_.clear();
    for (SegmentGroup *group : counters)
        if (group) counters_.push_back(group);
    if (view_.compact) {
        auto *column = new QVBoxLayout(content_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        titleRow_ = new QHBoxLayout;
        titleRow_->setSpacing(10);
        titleRow_->addWidget(title);
        titleRow_->addStretch(1);
        titleRow_->addWidget(new help::DemoHelpButton(QStringLiteral("cashier"), watcher_->container()));
        titleRow_->addWidget(refresh_);
        titleRow_->addWidget(fullscreen);
        column->addLayout(titleRow_);
        auto *wrap = new QWidget;
        wrapRow_ = new FlowLayout(wrap, 10, 8);
        for (SegmentGroup *group : left)
            if (group) wrapRow_->addWidget(group);
        column->addWidget(wrap);
        // The counters start in the wrapping row and the flag says so; placeCounters() then lifts
        // them if they fit.
        countersUp_ = false;
        for (QWidget *group : counters_) wrapRow_->addWidget(group);
        placeCounters();
    } else {
        auto *row = new QHBoxLayout(content_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        if (view_.showTitle)
            row->addWidget(title);
        else
            title->hide();
        for (SegmentGroup *group : left)
            if (group) row->addWidget(group);
        row->addStretch(1);
        for (SegmentGroup *group : counters)
            if (group) row->addWidget(group);
        row->addWidget(new help::DemoHelpButton(QStringLiteral("cashier"), watcher_->container()));
        row->addWidget(refresh_);
        row->addWidget(fullscreen);
    }
}

void CashierTopBar::tapPill(const TopBarPill &pill) {
    CurrentOrderNotifier &cart = watcher_->notifier(currentOrderProvider);
    // A copy, so the function being called stays alive even if the provider's value changes while
    // it runs.
    const CounterEntries entries = watcher_->read(counterEntriesProvider);
    const auto open = [this](const std::function<void(QWidget *)> &entry) {
        if (entry) entry(this);
    };
    switch (pill.action) {
        case PillAction::meal: {
            const std::optional<QString> meal =
                TopBarModel::mealAfterTap(watcher_->read(cashierMealTimeProvider), pill.value);
            // The local meal is set first and the cloud gets the same value, so this counter does
            // not wait for the network. The value may be empty, for no meal.
            watcher_->notifier(cashierMealTimeProvider).setState(meal);
            const CashierCloudCalls &calls = watcher_->read(cashierCloudCallsProvider);
            if (calls.setActiveMealPeriod) calls.setActiveMealPeriod(meal);
            return;
        }
        case PillAction::parcel:
            cart.setOrderType(QStringLiteral("Parcel"));
            return;
        case PillAction::delivery:
            cart.setChannel(std::nullopt);
            // The order type is set before the dialog opens, so it holds even when there is no
            // entry to open. Dining works the same way.
            cart.setOrderType(QStringLiteral("Delivery"));
            open(entries.openDeliveryDetails);
            return;
        case PillAction::dining:
            cart.setOrderType(QStringLiteral("Dining"));
            open(entries.openTableSelector);
            return;
        case PillAction::online:
            open(entries.openOnlineOrder);
            return;
        case PillAction::parcelPay:
            open(entries.openParcelPayments);
            return;
        case PillAction::pending:
            open(entries.openPendingBills);
            return;
        case PillAction::orders:
            open(entries.openKitchenLive);
            return;
        case PillAction::deliveryOrders:
            open(entries.openDeliveryOrders);
            return;
    }
}

void CashierTopBar::refreshFromCloud() {
    // One sync at a time: further taps are ignored until the flag is cleared at the end of the
    // task.
    if (refreshing_) return;
    const CashierCloudCalls calls = watcher_->read(cashierCloudCallsProvider);
    if (!calls.syncFromCloud) return;
    refreshing_ = true;
    if (refresh_) refresh_->setSpinning(true);
    widgets::start(this, QStringLiteral("cashier"), [this, calls]() -> QCoro::Task<> {
        bool synced = false;
        try {
            auto syncing = calls.syncFromCloud();
            const utils::Result<> sync = co_await widgets::bound(this, std::move(syncing));
            synced = sync.ok();
        } catch (const widgets::WidgetGone &) {
            throw;
        } catch (const std::exception &e) {
            // The sync answers a failure itself; anything else still ends the spin.
            cashierLog(QStringLiteral("refresh failed: %1").arg(QString::fromUtf8(e.what())));
        }
        // The sync may have stored the settings before a later step failed: take them either way.
        watcher_->notifier(settingsProvider).reload();
        // The menu lists are reloaded only after a full success; otherwise they stay as they were
        // and no message is shown.
        if (synced) {
            watcher_->notifier(menu::categoriesProvider).reload();
            watcher_->notifier(menu::menuItemsProvider).reload();
        }
        refreshing_ = false;
        // Goes through the member because a rebuild during the sync may have replaced the button
        // that was tapped.
        if (refresh_) refresh_->setSpinning(false);
        if (synced) showFloatingMessage(this, QStringLiteral("Synced from cloud"), 1'000);
    });
}

}  // namespace features::cashier

/*
 * Turns successive values of the waiting list into chimes, snack bars and the accept sheet. Each
 * value first settles the repeating chime; the first loaded list then records its ids, and later
 * ones are compared with that record to find new orders. A new order without a number is held
 * until the number comes, the order leaves the list, a newer one arrives or the timer fires. The
 * provider at the end connects this to the live list, the session's role and the root navigator,
 * and sets up the customer cancellation alert beside it.
 */
#include "features/delivery/delivery_order_alert.h"
#include "core/state/business_scoped.h"

#include "core/router/navigator.h"
#include "core/sound/win_chime.h"
#include "core/utils/async.h"
#include "core/widgets/snack_bar.h"
#include "features/delivery/accept_sheet.h"
#include "features/delivery/customer_cancel_alert.h"
#include "features/delivery/delivery_log.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/waiter/order/waiter_order_service.h"

namespace features::delivery {

DeliveryOrderAlert::DeliveryOrderAlert(Hooks hooks) : hooks_(std::move(hooks)) {}

DeliveryOrderAlert::~DeliveryOrderAlert() {
    // Both timers' callbacks capture this, so neither may outlive the object.
    stopNag();
    if (numberTimer_) Clock::instance().cancel(numberTimer_);
}

namespace {

bool hasNumber(const WaiterOrder &order) {
    return !order.orderNumber.value_or(QString()).trimmed().isEmpty();
}

}  // namespace

void DeliveryOrderAlert::onList(const std::vector<WaiterOrder> *orders) {
    static const std::vector<WaiterOrder> none;
    // Runs even for a null list, which stops the chime and clears its set. A null list neither
    // seeds the record nor touches the held order.
    updateNag(orders ? *orders : none);
    if (!orders) return;
    if (!seeded_) {
        // An empty first list seeds too, so the first order after it counts as new. Ids are never
        // removed, so an order that leaves the list and returns isn't announced again.
        for (const WaiterOrder &order : *orders) seen_.insert(order.id);
        seeded_ = true;
        if (!orders->empty() && hooks_.deskRole()) hooks_.chime();
        return;
    }
    // The held order's id is already in seen_, so the loop below would pass over it; only this
    // call can pick up its number.
    announceWhenNumbered(*orders);
    const WaiterOrder *newest = nullptr;
    for (const WaiterOrder &order : *orders) {
        if (seen_.contains(order.id)) continue;
        // Marked before the role is checked, so a device that gains a desk role later doesn't
        // announce old orders. If several are new, the last in list order wins: with A seen, a
        // list of A, B, C marks B and C and announces C.
        seen_.insert(order.id);
        newest = &order;
    }
    if (!newest || !hooks_.deskRole()) return;
    hooks_.chime();
    // One held order at a time: a newer arrival announces the held one as it stands.
    if (unnumbered_) {
        // The held order's sheet opens first, so while it is open the newer order gets only its
        // snack bar.
        const WaiterOrder held = *std::exchange(unnumbered_, std::nullopt);
        Clock::instance().cancel(std::exchange(numberTimer_, 0));
        announce(held, true);
    }
    if (hasNumber(*newest)) {
        announce(*newest, true);
        return;
    }
    unnumbered_ = *newest;
    numberTimer_ = Clock::instance().schedule(waiter::order_bounds::kNumberWaitMs, [this] {
        // The timer has fired, so its id is cleared and nobody cancels a spent one.
        numberTimer_ = 0;
        if (!unnumbered_) return;
        const WaiterOrder held = *std::exchange(unnumbered_, std::nullopt);
        if (hooks_.deskRole()) announce(held, true);
    });
}

void DeliveryOrderAlert::announceWhenNumbered(const std::vector<WaiterOrder> &orders) {
    if (!unnumbered_) return;
    for (const WaiterOrder &order : orders) {
        if (order.id != unnumbered_->id) continue;
        if (!hasNumber(order)) {
            // Keeps the latest copy, so a time-out announces the order as it now stands.
            unnumbered_ = order;
            return;
        }
        unnumbered_.reset();
        Clock::instance().cancel(std::exchange(numberTimer_, 0));
        if (hooks_.deskRole()) announce(order, true);
        return;
    }
    // Accepted, rejected or cancelled before its number came: the counter has nothing to open.
    const WaiterOrder gone = *std::exchange(unnumbered_, std::nullopt);
    Clock::instance().cancel(std::exchange(numberTimer_, 0));
    if (hooks_.deskRole()) announce(gone, false);
}

void DeliveryOrderAlert::announce(const WaiterOrder &order, bool stillWaiting) {
    hooks_.snackBar(QStringLiteral("New delivery order · #%1").arg(order.displayOrderNumber()));
    // The sheet flag goes up before openSheet is called and comes down again if no sheet results,
    // or else when the sheet ends.
    if (!stillWaiting || *sheetOpen_) return;
    *sheetOpen_ = true;
    std::optional<QCoro::Task<>> sheet;
    try {
        sheet = hooks_.openSheet(order);
    } catch (const std::exception &e) {
        deliveryDeskLog(QStringLiteral("accept sheet failed: %1").arg(QString::fromUtf8(e.what())));
    }
    // Empty both when there is no screen and when openSheet threw. Leaving the flag set here would
    // block later sheets.
    if (!sheet) {
        *sheetOpen_ = false;
        return;
    }
    // The flag outlives this object: a sheet still open when the alert is re-created clears its own.
    [](QCoro::Task<> shown, std::shared_ptr<bool> open) -> QCoro::Task<> {
        // The task and the flag are parameters because those live in the coroutine's frame, while
        // captures would die with the temporary lambda. Catching here makes sure the flag is
        // cleared after a failure too.
        try {
            co_await std::move(shown);
        } catch (const std::exception &e) {
            deliveryDeskLog(QStringLiteral("accept sheet failed: %1").arg(QString::fromUtf8(e.what())));
        }
        *open = false;
    }(std::move(*sheet), sheetOpen_);
}

void DeliveryOrderAlert::updateNag(const std::vector<WaiterOrder> &orders) {
    QSet<QString> ids;
    for (const WaiterOrder &order : orders) ids.insert(order.id);
    if (ids.isEmpty() || !hooks_.deskRole()) {
        stopNag();
        nagSet_.clear();
        return;
    }
    // A round restarts only for an id it doesn't know. With A and B in the set, a list of just A
    // goes on with the same count or stays silent if the round is over, while A and C starts again
    // from zero.
    bool covered = true;
    for (const QString &id : ids) covered = covered && nagSet_.contains(id);
    if (covered) return;
    stopNag();
    nagSet_ = ids;
    nagTicks_ = 0;
    scheduleTick();
}

void DeliveryOrderAlert::stopNag() {
    // Zero means no timer is pending, which is also what nagRunning reports.
    if (nagTimer_ == 0) return;
    Clock::instance().cancel(nagTimer_);
    nagTimer_ = 0;
}

void DeliveryOrderAlert::scheduleTick() {
    nagTimer_ = Clock::instance().schedule(kNagEveryMs, [this] { tick(); });
}

void DeliveryOrderAlert::tick() {
    nagTimer_ = 0;
    ++nagTicks_;
    // Ticks 1 to 7 chime, at 8 to 56 seconds; the eighth ends the round. The kept set stops a list
    // of the same orders from starting another.
    if (nagTicks_ > kNagChimes || !hooks_.deskRole()) return;  // stopped; the nag set stays
    hooks_.chime();
    scheduleTick();
}

namespace {

// Over whatever screen is open.
void showOnRoot(SnackBarMessage message) {
    if (Navigator *root = rootNavigator()) showSnackBar(root, std::move(message));
}

}  // namespace

const state::Provider<void> deliveryOrderAlertProvider("deliveryOrderAlert", [](state::Ref &ref) {
    using Live = state::AsyncValue<std::vector<WaiterOrder>>;
    state::ProviderContainer *c = &ref.container();
    DeliveryOrderAlert::Hooks hooks;
    // The role is looked up on each call, so a change of session takes effect without rebuilding
    // the alert.
    hooks.deskRole = [c] { return roleShowsBills(c->read(deskSessionProvider)); };
    hooks.chime = [] { winChime(); };
    hooks.snackBar = [](QString text) {
        SnackBarMessage message;
        message.text = std::move(text);
        showOnRoot(std::move(message));
    };
    hooks.openSheet = [c](WaiterOrder order) -> std::optional<QCoro::Task<>> {
        Navigator *root = rootNavigator();
        if (!root) return std::nullopt;
        // The order and pointers are passed as parameters so that they last through the
        // suspension.
        return [](QWidget *from, state::ProviderContainer *container, WaiterOrder order) -> QCoro::Task<> {
            auto shown = showDeliveryAcceptSheet(from, *container, std::move(order));
            co_await std::move(shown);
        }(root, c, std::move(order));
    };
    auto alert = std::make_shared<DeliveryOrderAlert>(std::move(hooks));
    // The empty callback shares ownership of the alert with the listener below.
    ref.onDispose([alert] {});
    ref.listen<Live>(awaitingDeliveryAcceptanceProvider, [alert](const Live *, const Live &next) {
        try {
            // An error is passed on as null whatever value the state may still carry, which
            // silences the repeating chime.
            alert->onList(next.hasError() ? nullptr : next.valueOrNull());
        } catch (const std::exception &e) {
            deliveryDeskLog(QStringLiteral("alert failed: %1").arg(QString::fromUtf8(e.what())));
        }
    });

    // The desk also hears a customer's cancellation, so nobody cooks or rides for nothing.
    CustomerCancelAlert::Hooks cancelHooks;
    cancelHooks.deskRole = [c] { return roleShowsBills(c->read(deskSessionProvider)); };
    cancelHooks.chime = [] { winChime(); };
    cancelHooks.message = [](QString text) {
        deliveryDeskLog(text);
        SnackBarMessage message;
        message.text = std::move(text);
        message.durationMs = kCustomerCancelMessageMs;
        message.tone = SnackBarMessage::Tone::error;
        showOnRoot(std::move(message));
    };
    auto cancels = std::make_shared<CustomerCancelAlert>(std::move(cancelHooks));
    using Book = state::AsyncValue<DeliveryBookView>;
    ref.listen<Book>(
        deliveryBookProvider,
        [cancels](const Book *, const Book &next) {
            try {
                // Without a value the book is skipped, so unlike the waiting list nothing is
                // passed on while it loads.
                if (next.hasValue()) cancels->onBook(bookOf(next));
            } catch (const std::exception &e) {
                deliveryDeskLog(QStringLiteral("cancel alert failed: %1").arg(QString::fromUtf8(e.what())));
            }
        },
        true);
});
ZERBANO_BUSINESS_SCOPED(deliveryOrderAlertProvider, state::ScopedSlot::deliveryOrderAlert);

}  // namespace features::delivery

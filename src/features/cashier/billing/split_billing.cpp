/*
 * Mints the bills of a split cart, prints them, and then closes the cart. An equal split is a
 * single full bill; a group split mints one bill per group in turn and records each in the shared
 * progress. Both end in closeSplit, which copies the kitchen links, clears the cart and starts
 * settleKitchen in the background. A failed bill returns before closeSplit, so the cart and its
 * kitchen links are still there for another try. Printing and kitchen marking are not awaited, so
 * neither can undo a saved bill.
 */
#include "features/cashier/billing/split_billing.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/cashier/billing/billing_log.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/billing/flows/after_bill_saved.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/loyalty/loyalty_receipt.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

using features::waiter::WaiterOrderService;

namespace {

// The longest wait for a fired parcel to be marked paid; the other two kitchen routes do not use
// it.
constexpr int64_t kFiredMs = 10'000;

// The kitchen side of the cart, taken before the cart is cleared.
struct KitchenLinks {
    std::optional<KotFired> fired;
    QStringList linked;
    std::optional<QString> heldParcel;
};

RestaurantSettings settingsOf(state::ProviderContainer *c) {
    const std::shared_ptr<RestaurantSettings> settings = c->read(settingsProvider);
    return settings ? *settings : RestaurantSettings();
}

// Started without waiting. `printer` is read once per split: while one bill prints, the state
// says printing, not connected.
void print(state::ProviderContainer *c, bool printer, const Bill &bill, const RestaurantSettings &settings,
           QStringList lines) {
    if (!printer) return;
    async::fireAndForget(c->notifier(printerServiceProvider).printBill(bill, settings, std::move(lines)),
                         QStringLiteral("Printer"));
}

// Marks the kitchen orders of the billed cart once; a failure is logged, the bills stand.
QCoro::Task<> settleKitchen(WaiterOrderService orders, QString number, KitchenLinks links, double total) {
    try {
        if (links.heldParcel) {
            // Each failed try is logged by the retries.
            auto releasing = markParcelPaidWithRetries(orders, *links.heldParcel, number, total, OrderStatus::placed);
            const utils::Result<> released = co_await releasing;
            if (!released)
                billingLog(QStringLiteral("split %1: held parcel %2 not released").arg(number, *links.heldParcel));
        } else if (links.fired) {
            auto paying = async::withTimeout(orders.markParcelPaid(links.fired->id, number, total), kFiredMs);
            const auto paid = co_await paying;
            // An empty result means the wait ran out, while a present one may still hold a
            // failure; the log tells the two apart.
            if (!paid || !*paid)
                billingLog(QStringLiteral("split %1: fired parcel %2 not marked paid: %3")
                               .arg(number, links.fired->id,
                                    paid ? paid->failure().cause : QStringLiteral("timed out")));
        } else if (!links.linked.isEmpty()) {
            auto marking = orders.markBilledAll(links.linked, number, total);
            const QStringList left = co_await marking;
            if (!left.isEmpty())
                billingLog(QStringLiteral("split %1: not marked billed: %2").arg(number, left.join(QStringLiteral(", "))));
        }
    } catch (...) {
        billingLog(QStringLiteral("split %1: kitchen orders not settled: %2").arg(number, utils::currentCause()));
    }
}

// After the bills: the cart cleared, the parcel draft dropped or brought back, the kitchen
// settled once in the background, the figures refreshed.
void closeSplit(state::ProviderContainer *c, const CurrentOrder &billed, const QString &number, double total) {
    // Copied before clearAfterBill, and kept by value because the background task goes on after
    // this function has returned.
    KitchenLinks links{c->read(orderSideProvider).kotFired, c->read(orderSideProvider).linkedWaiterOrders,
                       c->read(orderSideProvider).parcelOrderId};
    // Read now, since links is moved into the background task further down.
    const bool held = links.heldParcel.has_value();
    CurrentOrderNotifier &cart = c->notifier(currentOrderProvider);
    cart.clearAfterBill();
    // The draft is dropped only when the billed cart was itself a parcel that was not held. After
    // any other cart, a draft set aside earlier comes back.
    if (billed.orderType == QLatin1String("Parcel") && !held)
        cart.clearParcelDraft();
    else
        cart.restoreParcelDraftIfAny();
    async::fireAndForget(
        settleKitchen(c->read(features::waiter::waiterOrderServiceProvider), number, std::move(links), total),
        QStringLiteral("split"));
    c->invalidate(features::dashboard::dashboardDataProvider);
    c->invalidate(features::reports::reportBillsProvider);
}

}  // namespace

std::optional<Zone> cartZone(state::ProviderContainer &c, const CurrentOrder &cart) {
    // A cart without a table, or with a number below 1, has no zone; nor has a table missing from
    // the map.
    if (!cart.tableNumber || *cart.tableNumber < 1) return std::nullopt;
    const QHash<int64_t, Zone> &zones = c.read(features::waiter::tableNumberToZoneProvider);
    auto it = zones.constFind(*cart.tableNumber);
    return it == zones.constEnd() ? std::nullopt : std::optional<Zone>(*it);
}

QCoro::Task<utils::Result<Bill>> billEqualSplit(state::ProviderContainer *c, QString method) {
    // A copy rather than a reference: the code still needs this cart after the await, and
    // closeSplit needs its order type after the live cart has been cleared.
    const CurrentOrder cart = c->read(currentOrderProvider);
    const RestaurantSettings settings = settingsOf(c);
    const std::shared_ptr<BillingService> service = c->read(billingServiceProvider);
    const bool printer = c->read(printerServiceProvider).hasAnyPrinter();
    GenerateBillOptions options;
    options.chargeZone = cartZone(*c, cart);
    options.paymentMethodOverride = method;
    auto minting = service->generateBill(cart, std::move(options));
    // A failed bill leaves the coroutine here, before printing and closing.
    UTILS_CO_TRY(const Bill bill, co_await minting);
    print(c, printer, bill, settings, features::loyalty::loyaltyLinesForContainer(*c, bill));
    closeSplit(c, cart, bill.billNumber, bill.total);
    co_return bill;
}

QCoro::Task<std::optional<QString>> billGroupSplit(state::ProviderContainer *c, std::vector<SplitGroup> groups,
                                                   QStringList methods, std::shared_ptr<SplitProgress> progress) {
    // One copy of the cart serves each bill of the run, so a cart changed during an await cannot
    // make the groups disagree.
    const CurrentOrder cart = c->read(currentOrderProvider);
    const RestaurantSettings settings = settingsOf(c);
    const std::shared_ptr<BillingService> service = c->read(billingServiceProvider);
    const std::optional<Zone> zone = cartZone(*c, cart);
    const bool printer = c->read(printerServiceProvider).hasAnyPrinter();
    const bool pointsOnLast = settings.loyaltyScheme == QLatin1String("points");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const SplitGroup &group = groups[i];
        GenerateBillOptions options;
        options.chargeZone = zone;
        // Methods are matched to groups by position in this run, not by label, so a retry with
        // fewer groups needs a list shortened the same way. A position past the end gives a
        // default string instead of an assertion.
        options.paymentMethodOverride = methods.value(qsizetype(i));
        options.itemsOverride = group.items;
        // The shares come from splitGroups, which divided the whole cart's amounts; they are
        // handed over so that the discount and zone charge are not worked out anew for each group.
        options.discountOverride = group.discount;
        options.zoneChargeOverride = group.zone;
        auto minting = service->generateBill(cart, std::move(options));
        const utils::Result<Bill> bill = co_await minting;
        // Bills already saved stay saved and stay in progress, so the caller can leave out their
        // labels on the next run.
        if (!bill) co_return bill.message();
        // Recorded straight after each bill, before the next await, so a later failure cannot lose
        // it.
        progress->numbers << bill.value().billNumber;
        progress->total += bill.value().total;
        progress->billedLabels << group.label;
        // One bill per run carries the loyalty lines: of three groups, the third under the points
        // scheme and the first under any other.
        const bool carriesLines = pointsOnLast ? i + 1 == groups.size() : i == 0;
        print(c, printer, bill.value(), settings,
              carriesLines ? features::loyalty::loyaltyLinesForContainer(*c, bill.value()) : QStringList());
    }
    // progress may include an earlier, interrupted run: after 120 billed then and 80 now, the
    // kitchen gets the first run's number and a total of 200.
    closeSplit(c, cart, progress->numbers.value(0), progress->total);
    co_return std::nullopt;
}

}  // namespace features::cashier

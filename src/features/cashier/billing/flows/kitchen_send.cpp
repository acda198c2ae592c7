/*
 * Builds a kitchen order document from the cart and the container's state, writes it, and prints
 * its ticket under a claim kept per order id. Building is separate from writing, so a caller can
 * put a time limit on the write and still hold the document if the limit passes. The write returns
 * the order with its id and number, and the print step works from such an order. The claim is
 * taken before the print job starts and is given back only when the printer's answer is an error.
 */
#include "features/cashier/billing/flows/kitchen_send.h"

#include "core/firebase/firebase_service.h"
#include "core/printer/kot_auto_print.h"
#include "core/utils/async.h"
#include "features/auth/auth_providers.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/kitchen_order_document.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

using features::waiter::WaiterOrderService;

namespace {

// Folds two kinds of absence into none: the session provider has no value yet, or it has one that
// holds no session.
std::optional<QString> shiftCashier(state::ProviderContainer &container) {
    const auto *shift = container.read(dayclose::currentCashSessionProvider).valueOrNull();
    if (shift && *shift) return (*shift)->cashierName;
    return std::nullopt;
}

std::optional<QString> signedInName(state::ProviderContainer &container) {
    if (const auto &session = container.read(authProvider)) return session->name;
    return std::nullopt;
}

QCoro::Task<> awaitTicket(state::ProviderContainer *container, FlowMessenger messenger, WaiterOrder order,
                          RestaurantSettings settings, std::optional<QString> zone) {
    const CounterPrinter printer = container->read(counterPrinterProvider);
    // The order is passed without a move because its id and number are still needed below, once
    // the printer has answered.
    auto printing = printer.printKot(order, std::move(settings), std::move(zone));
    const utils::Result<KotPrint> result = co_await printing;
    if (result && result.value() == KotPrint::printed) co_return;
    const QString number = order.displayOrderNumber();
    if (result) {  // maybe on paper
        messenger.alarm(QStringLiteral("Printer stopped responding on #%1 — check whether the ticket came out, and "
                                       "reprint it from Kitchen · live if not.")
                            .arg(number));
        co_return;
    }
    // Releasing the claim lets a later print of this order id get past the claim check in
    // printTicketUnderClaim.
    kot_claims::unclaimKotFor(order.id);
    messenger.show(QStringLiteral("KOT print failed (%1) — reprinting when the printer is back.").arg(number), 4'000,
                   SnackBarMessage::Tone::error);
}

}  // namespace

std::optional<WaiterOrder> buildCashierOrder(state::ProviderContainer &container, const CurrentOrder &cart,
                                             const std::optional<QString> &customerName,
                                             const KitchenSendOptions &options) {
    const std::optional<QString> restaurant = FirebaseService::safeRestaurantUid();
    if (!restaurant || restaurant->isEmpty()) return std::nullopt;
    // An override that is present but empty is not replaced by the cart's lines, so it ends in
    // none on the next check.
    const std::vector<BillItem> lines = options.itemsOverride ? *options.itemsOverride : cart.allFlattenedItems();
    if (lines.empty()) return std::nullopt;

    // The map holds pointers into the menu list, so the list must stay alive and unchanged until
    // the document is built. Nothing in this function suspends, which keeps the pointers valid up
    // to the last line.
    QHash<QString, const MenuItem *> menu;
    const auto &items = container.read(features::menu::menuItemsProvider);
    for (const MenuItem &item : items) menu.insert(item.id, &item);
    QHash<QString, QString> counters;
    for (const Category &category : container.read(features::menu::categoriesProvider)) {
        // A category with a missing or blank counter gets no entry, so a lookup by its id finds
        // nothing rather than an empty name.
        const QString counter = category.counter.value_or(QString()).trimmed();
        if (!counter.isEmpty()) counters.insert(category.id, counter);
    }
    const std::shared_ptr<RestaurantSettings> settings = container.read(settingsProvider);

    CashierOrderInput input;
    // The clock is read once, so the order's id and its time come from the same millisecond.
    input.now = DateTime::now();
    input.id = cashierOrderId(input.now.millisecondsSinceEpoch());
    input.restaurantId = *restaurant;
    input.waiterName = cashierWaiterName(shiftCashier(container), signedInName(container));
    input.cart = cart;
    input.lines = lines;
    input.customerName = customerName;
    input.delivery = options.delivery;
    input.parentOrderId = options.parentOrderId;
    input.inheritNumber = options.inheritNumber;
    input.runningOrder = options.runningOrder;
    // Either trace is enough: quantities already sent, or waiter orders linked to the cart.
    input.cartHasKitchenLinks = !container.read(orderSideProvider).kitchenSent.isEmpty() ||
                                !container.read(orderSideProvider).linkedWaiterOrders.isEmpty();
    input.deliveryFlatCharge = settings->deliveryFlatCharge;
    input.deliveryOtpRequired = settings->deliveryOtpRequired;
    input.menu = &menu;
    input.categoryCounters = counters;
    return cashierOrderDocument(input);
}

QCoro::Task<KitchenSendResult> writeCashierOrder(WaiterOrderService orders, WaiterOrder order) {
    auto creating = orders.create(order);
    const std::optional<QString> number = co_await creating;
    // No number from the service means the order was not saved. The document still goes back, but
    // with no id, which is what callers test.
    if (!number) co_return KitchenSendResult{std::nullopt, std::nullopt, order};
    co_return KitchenSendResult{order.id, number, order};
}

std::vector<WaiterOrder> activeOrdersNow(state::ProviderContainer &container) {
    const auto *orders = container.read(features::waiter::activeOrdersStreamProvider).valueOrNull();
    return orders ? *orders : std::vector<WaiterOrder>{};
}

std::optional<WaiterOrder> activeOrderById(state::ProviderContainer &container, const QString &id) {
    for (const WaiterOrder &order : activeOrdersNow(container))
        if (order.id == id) return order;
    return std::nullopt;
}

std::optional<QString> ticketZoneName(state::ProviderContainer &container, const WaiterOrder &order) {
    // Both conditions must hold: a Parcel order with table number 5 still has its zone looked up.
    if (order.orderType == QLatin1String("Parcel") && order.tableNumber == 0) return std::nullopt;
    const auto &zones = container.read(features::waiter::tableNumberToZoneNameProvider);
    const auto found = zones.constFind(order.tableNumber);
    if (found == zones.constEnd()) return std::nullopt;
    return *found;
}

void printTicketUnderClaim(state::ProviderContainer &container, FlowMessenger messenger, WaiterOrder order,
                           RestaurantSettings settings) {
    // A second call for the same order id stops here, so repeated calls do not print the ticket
    // twice while the claim stands.
    if (kot_claims::kotAlreadyClaimed(order.id)) return;
    std::optional<QString> zone = ticketZoneName(container, order);
    // Claimed before the print starts, not after it answers, so a call arriving during the print
    // already sees the claim. The zone and the claim both read the order, so they come before it
    // is moved into the task, which also keeps the container's address and needs it to outlive the
    // print.
    kot_claims::claimKotFor(order.id);
    async::fireAndForget(
        awaitTicket(&container, std::move(messenger), std::move(order), std::move(settings), std::move(zone)),
        QStringLiteral("KOT"));
}

}  // namespace features::cashier

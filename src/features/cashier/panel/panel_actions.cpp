/*
 * Carries out the bill panel's taps: each action reads the order from the providers, refuses with
 * a message or quietly where it must, and writes through the notifiers. Actions that ask something
 * run as coroutines started on the panel and change the order only after the dialog's answer. The
 * container is captured by reference, so it has to outlive those coroutines. The functions keep no
 * state of their own; the one flag needed across taps belongs to the caller of takeCreditCustomer.
 */
#include "features/cashier/panel/panel_actions.h"

#include "core/printer/printer_providers.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/route.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/panel/panel_style.h"
#include "features/cashier/screen/menu_grid_model.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/notes/add_note_dialog.h"
#include "features/waiter/tables/tables_providers.h"

#include <QWidget>

namespace features::cashier {

namespace {

// The instruction chips of the line's category, none when the item left the menu.
QStringList instructionsFor(state::ProviderContainer &container, const QString &menuItemId) {
    for (const MenuItem &item : container.read(features::menu::menuItemsProvider))
        if (item.id == menuItemId)
            return categoryInstructions(item.categoryId, container.read(features::menu::categoriesProvider));
    return {};
}

std::optional<Zone> zoneOfTable(state::ProviderContainer &container, const std::optional<int64_t> &table) {
    // Table numbers count from 1, so no table and table 0 both mean no zone.
    if (!table || *table < 1) return std::nullopt;
    const auto &zones = container.read(features::waiter::tableNumberToZoneProvider);
    auto it = zones.constFind(*table);
    if (it == zones.cend()) return std::nullopt;
    return it.value();
}

}  // namespace

void clearBill(QWidget *panel, state::ProviderContainer &container, bool inSheet) {
    widgets::start(panel, QStringLiteral("Cashier"), [panel, &container, inSheet]() -> QCoro::Task<> {
        const ConfirmText text{QStringLiteral("Clear Bill"),
                               QStringLiteral("Clear current bill? Items will be removed."), QStringLiteral("Clear"),
                               QStringLiteral("Cancel"), true};
        auto asking = showConfirmDialog(panel, text);
        if (!co_await widgets::bound(panel, std::move(asking))) co_return;
        // Read after the answer but before clearActiveSeat, so the choice below rests on the order
        // being cleared, whatever that call leaves behind.
        const bool parcel = container.read(currentOrderProvider).orderType == QStringLiteral("Parcel");
        const bool parcelOrder = container.read(orderSideProvider).parcelOrderId.has_value();
        const bool settling = container.read(orderSideProvider).settlingPendingBill.has_value();
        auto &cart = container.notifier(currentOrderProvider);
        cart.clearActiveSeat();
        // Only a parcel that is neither a stored parcel order nor a pending bill being settled
        // counts as a plain one. A parcel with a parcelOrderId takes the other branch, where the
        // condition itself does the restoring and the message follows only if something came back.
        if (parcel && !parcelOrder && !settling) {
            cart.clearParcelDraft();
        } else if (cart.restoreParcelDraftIfAny()) {
            panel_style::showMessage(panel, QStringLiteral("Parked parcel is back in the cart"));
        }
        // On a phone the panel sits in its own sheet, which closes with the cleared bill.
        if (!inSheet) co_return;
        // The panel may have no route, or a route that is on no stack; closing is tried only when
        // both are there.
        if (Route *sheet = Route::of(panel); sheet && sheet->stack()) sheet->close();
    });
}

void confirmRemoveSet(QWidget *panel, state::ProviderContainer &container, int64_t index) {
    widgets::start(panel, QStringLiteral("Cashier"), [panel, &container, index]() -> QCoro::Task<> {
        // The index counts from 0 and the title from 1: index 0 asks "Remove Set 1?" and removes
        // set 0.
        const ConfirmText text{QStringLiteral("Remove Set %1?").arg(index + 1),
                               QStringLiteral("All items in this set will be removed."), QStringLiteral("Remove"),
                               QStringLiteral("Cancel"), true};
        auto asking = showConfirmDialog(panel, text);
        if (!co_await widgets::bound(panel, std::move(asking))) co_return;
        container.notifier(currentOrderProvider).removeParcelSet(index);
    });
}

void preBill(QWidget *panel, state::ProviderContainer &container) {
    // A copy, so the checks, the delivery charge and the proforma all see the same order.
    const CurrentOrder cart = container.read(currentOrderProvider);
    if (cart.isEmpty()) return;
    if (!container.read(printerServiceProvider).hasAnyPrinter()) {
        panel_style::showMessage(panel, QStringLiteral("Connect a printer to print the pre-bill"));
        return;
    }
    const auto settings = container.read(settingsProvider);
    const double deliveryCharge = cart.orderType == QStringLiteral("Delivery") ? settings->deliveryFlatCharge : 0;
    const Bill proforma = container.read(billingServiceProvider)
                              ->buildProformaBill(cart, zoneOfTable(container, cart.tableNumber), deliveryCharge);
    auto printing = container.notifier(printerServiceProvider)
                        .printBill(proforma, *settings, {}, std::nullopt, std::nullopt, /*preBill=*/true);
    // Not awaited: the message below appears at once and means that printing is under way, not
    // done.
    async::fireAndForget(std::move(printing), QStringLiteral("Printer"));
    panel_style::showMessage(panel, QStringLiteral("Pre-bill printing…"));
}

void openSplitBill(QWidget *panel, state::ProviderContainer &container, double total) {
    // Tests the discount's type alone, so a money reward blocks the split just as a free item
    // does.
    if (container.read(currentOrderProvider).discountType == QStringLiteral("loyalty")) {
        panel_style::showMessage(
            panel, QStringLiteral("Remove the reward before splitting — a free item cannot be shared across bills."));
        return;
    }
    // The entry may be unset, and then the tap does nothing.
    if (const auto open = container.read(counterEntriesProvider).openSplitBill) open(panel, total);
}

void minusLine(QWidget *panel, state::ProviderContainer &container, const BillItem &line) {
    auto &cart = container.notifier(currentOrderProvider);
    // Returns before removeItem, so the cart stays as it is and the notice, shown for 5000 ms,
    // points to Orders.
    if (cart.isLineInKitchen(line)) {
        panel_style::showMessage(
            panel,
            QStringLiteral("%1 is already in the kitchen. Take it off from Orders — that asks for a reason.")
                .arg(line.name),
            5'000, SnackBarMessage::Tone::warning);
        return;
    }
    cart.removeItem(line);
}

void editLineNote(QWidget *panel, state::ProviderContainer &container, const BillItem &line) {
    // A line without an entry counts as 0 sent. One unit is enough to refuse: with 3 on the line
    // and 1 sent, the note is closed to editing.
    if (container.read(orderSideProvider).kitchenSent.value(lineKeyOf(line), 0) >= 1) {
        panel_style::showMessage(panel,
                                 QStringLiteral("Already sent to kitchen — add the item again with a note instead"));
        return;
    }
    // The line is captured by value because the caller's reference may be gone by the time the
    // dialog answers.
    widgets::start(panel, QStringLiteral("Cashier"), [panel, &container, line]() -> QCoro::Task<> {
        auto asking = features::waiter::AddNoteDialog::show(panel, instructionsFor(container, line.menuItemId),
                                                            line.note, line.displayName());
        const std::optional<QString> note = co_await widgets::bound(panel, std::move(asking));
        // No value means a cancel and keeps the old note; an empty text is still an answer and is
        // passed on.
        if (note) container.notifier(currentOrderProvider).updateNote(line, *note);
    });
}

// The flag is held by reference until the dialog answers, so it must live as long as the task, as
// a member of the panel would.
void takeCreditCustomer(QWidget *panel, state::ProviderContainer &container, bool &asking,
                        std::function<void()> chosen) {
    const auto ask = container.read(counterEntriesProvider).askCreditCustomer;
    if (!ask || asking) return;
    // Raised before the task starts, so a second tap cannot slip in and open another dialog.
    asking = true;
    widgets::start(panel, QStringLiteral("Cashier"), [panel, &container, &asking, ask, chosen]() -> QCoro::Task<> {
        // The dialog starts from the stored customer; the confirmed one is stored here.
        auto answer = ask(panel);
        const auto customer = co_await widgets::bound(panel, std::move(answer));
        // Lowered before the cancel test, so that a cancel also lets the next tap ask again.
        asking = false;
        if (!customer) co_return;
        setOrderSide(container.notifier(orderSideProvider), &OrderSide::creditInfo,
                     CreditInfo{customer->first, customer->second});
        // Runs after the customer is stored, so the callback can already read it from the order.
        chosen();
    });
}

}  // namespace features::cashier

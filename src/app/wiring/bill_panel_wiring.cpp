/*
 * Fills the counter entries for the bill panel, its success overlay, the UPI dialog and the card
 * brand lookup. The closures do their work when the counter calls them, and those that need state
 * reach it through one container pointer.
 */
#include "app/wiring/counter_wiring.h"

#include "core/state/provider_container.h"
#include "features/cashier/panel/bill_panel.h"
#include "features/cashier/panel/payment_model.h"
#include "features/cashier/panel/success_overlay.h"
#include "features/settings/settings_notifier.h"

namespace app_wiring {

void fillBillPanelEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container) {
    using namespace features::cashier;
    // The closures hold a bare pointer and no share in the container, so it must outlive the
    // entries.
    state::ProviderContainer *c = &container;
    entries.billPanel = [c](QWidget *parent, PanelHost host) -> QWidget * { return new BillPanel(host, *c, parent); };
    entries.showSuccessOverlay = [](QWidget *from, QString title, QString message, bool printed, bool paperWanted) {
        showSuccessOverlay(from, title, message, printed, paperWanted);
    };
    // The amount collected is the bill's total; the payee is the restaurant.
    entries.showUpiDialog = [c](QWidget *from, const Bill &bill, QString upiId) {
        // Read at each opening rather than at wiring, so the dialog gets the settings of that
        // moment.
        const auto settings = c->read(settingsProvider);
        showUpiPaymentDialog(from, *c, bill.billNumber, upiId, settings->restaurantName, bill, bill.total, *settings);
    };
    entries.cardBrandForBill = [c](QString method) { return cardBrandForBill(*c, method); };
}

}  // namespace app_wiring

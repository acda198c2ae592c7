#include "app/wiring/app_wiring.h"

#include "core/state/provider_container.h"
#include "features/cashier/counter_entries.h"
#include "features/cashier/panel/bill_panel.h"
#include "features/cashier/panel/payment_model.h"
#include "features/cashier/panel/success_overlay.h"
#include "features/settings/settings_notifier.h"

namespace app_wiring {

void connectBillPanel() {
    using namespace features::cashier;
    CounterEntries &entries = counterEntries();
    entries.billPanel = &makeBillPanel;
    entries.showSuccessOverlay = [](QWidget *from, QString title, QString message, bool printed, bool paperWanted) {
        showSuccessOverlay(from, title, message, printed, paperWanted);
    };
    // The amount collected is the bill's total; the payee is the restaurant.
    entries.showUpiDialog = [](QWidget *from, const Bill &bill, QString upiId) {
        state::ProviderContainer &container = state::ProviderContainer::instance();
        const auto settings = container.read(settingsProvider);
        showUpiPaymentDialog(from, container, bill.billNumber, upiId, settings->restaurantName, bill, bill.total,
                             *settings);
    };
    entries.cardBrandForBill = [](QString method) {
        return cardBrandForBill(state::ProviderContainer::instance(), method);
    };
}

}  // namespace app_wiring

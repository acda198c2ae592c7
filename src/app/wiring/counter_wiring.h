#pragma once

// The pieces of the counter screen's entries, each filled by the wiring file of its piece, on the
// container that holds the entries.

#include "features/cashier/billing/counter_entries.h"

namespace state {
class ProviderContainer;
}

namespace app_wiring {

// The bill panel, its success overlay, UPI dialog and card scheme rule.
void fillBillPanelEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container);
// The sheets of the billing flow: pending bills, split bill.
void fillCounterSheetEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container);
// The table and seat selectors, online order dialog, parcel payments sheet and company buyer dialog.
void fillCounterTableEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container);
// The kitchen live sheet and the customer dialogs.
void fillKitchenLiveEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container);
// The delivery desk's sheet of the day's delivery and pickup orders.
void fillDeliveryDeskEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container);

}  // namespace app_wiring

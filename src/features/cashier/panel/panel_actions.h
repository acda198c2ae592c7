#pragma once

// What the bill panel's own taps do beyond one call of the cart: the confirmations of CLEAR and
// of removing a set, the pre-bill, the split entry, the minus on a line and the note edit.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/bill.h"

#include <functional>

namespace features::cashier {

// "Clear Bill": on "Clear" the order in progress ends; a plain parcel also drops its parked
// draft, any other order brings a parked parcel back. Then a phone's bill sheet (`inSheet`) closes.
void clearBill(QWidget *panel, state::ProviderContainer &container, bool inSheet);
// "Remove Set <n>?": on "Remove" the set goes (the cart refuses while locked or for the last set).
void confirmRemoveSet(QWidget *panel, state::ProviderContainer &container, int64_t index);
// The unnumbered proforma print of the cart; needs any printer, a station printer is enough.
void preBill(QWidget *panel, state::ProviderContainer &container);
// The split-bill sheet with the TOTAL, refused under a loyalty reward.
void openSplitBill(QWidget *panel, state::ProviderContainer &container, double total);
// One unit off, unless the kitchen already has the line (then the amber notice).
void minusLine(QWidget *panel, state::ProviderContainer &container, const BillItem &line);
// The add-note dialog for the line, refused once part of it is in the kitchen.
void editLineNote(QWidget *panel, state::ProviderContainer &container, const BillItem &line);
// Asks for the credit customer unless `asking` says the dialog is already up (it is set while it
// is); a chosen customer becomes the order's credit customer, then `chosen` runs. A cancel
// changes nothing.
void takeCreditCustomer(QWidget *panel, state::ProviderContainer &container, bool &asking,
                        std::function<void()> chosen);

}  // namespace features::cashier

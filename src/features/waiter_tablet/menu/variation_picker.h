#pragma once

#include "core/state/state_fwd.h"
#include "models/menu.h"

#include <QWidget>

namespace features::waiter_tablet {

// "Choose a size": one row per size of the item, priced for the order type as it was when the
// sheet opened; a tap adds that size to the cart and closes the sheet.
class VariationPickerSheet : public QWidget {
    Q_OBJECT
public:
    VariationPickerSheet(const MenuItem &item, bool parcel, state::ProviderContainer &container);

private:
    MenuItem item_;
    bool parcel_;
    state::ProviderContainer &container_;
};

// Opens the sheet over `from` and returns at once.
void showWaiterVariationPicker(QWidget *from, state::ProviderContainer &container, const MenuItem &item);

}  // namespace features::waiter_tablet

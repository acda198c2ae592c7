#pragma once

// The company buyer of a full tax invoice: name, tax number (checked by the region's rule) and
// an optional address. It stores nothing; SAVE closes it with the three texts trimmed.

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/order/cashier_side_state.h"

#include <QCoroTask>

#include <optional>

namespace features::cashier {

class CompanyBuyerDialog : public DialogRoute {
    Q_OBJECT
public:
    CompanyBuyerDialog(const std::optional<B2bInfo> &current, bool uae);

private:
    void refresh();
    void save();

    bool uae_;
    AppTextField *name_;
    AppTextField *trn_;
    AppTextField *address_;
    AppButton *save_;
};

// The buyer saved, or none when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<B2bInfo>> showCompanyBuyerDialog(QWidget *from, std::optional<B2bInfo> current, bool uae);
// The bill panel's company buyer bar: the dialog over `from` with the cart's buyer; a saved
// buyer replaces it.
void openCompanyBuyerDialog(QWidget *from, state::ProviderContainer &container);

}  // namespace features::cashier

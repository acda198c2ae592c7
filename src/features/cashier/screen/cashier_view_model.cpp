/*
 * Turns the day-close gate into the view the cashier screen shows; the width counts only once the
 * gate lets order entry through.
 */
#include "features/cashier/screen/cashier_view_model.h"

#include "core/utils/number_format.h"
#include "core/widgets/responsive_layout.h"

namespace features::cashier {

CashierView cashierViewFor(bool counterPickRequired, const dayclose::CurrentShift &shift, double width) {
    switch (dayclose::cashierGateFor(counterPickRequired, shift)) {
        case dayclose::CashierGate::counterPick:
            return CashierView::counterPick;
        case dayclose::CashierGate::startShift:
            return CashierView::startShift;
        case dayclose::CashierGate::waiting:
            return CashierView::waiting;
        // Leaves the switch so that the width decides; a gate value without a case would fall out
        // to order entry too.
        case dayclose::CashierGate::cashier:
            break;
    }
    return ResponsiveLayout::isTabletWidth(width) ? CashierView::wideEntry : CashierView::phoneEntry;
}

QString billBarItemsText(int64_t itemCount) {
    return fmt::counted(itemCount, QStringLiteral("item"), QStringLiteral("items"));
}

}  // namespace features::cashier

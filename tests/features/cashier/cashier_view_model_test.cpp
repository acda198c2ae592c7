// What the cashier screen shows for the counter pick, the shift stream and the width.

#include "features/cashier/screen/cashier_view_model.h"

#include <gtest/gtest.h>

namespace {

using namespace features::cashier;
using features::dayclose::CurrentShift;

// The table fixes which condition wins. The counter pick beats even a loading stream, no open
// shift beats the width, and only an open, failed or kept shift gets as far as the width, where
// 768 is still wide and 767 is a phone.
TEST(CashierViewModelTest, GatesThenLayout) {
    CashSession open;
    open.sessionId = QStringLiteral("s1");
    // A default-built CurrentShift counts as loading with no value. The last row differs: it is
    // also loading but carries the earlier session, so order entry stays up instead of the waiting
    // view.
    const CurrentShift loading;
    const CurrentShift none = CurrentShift::data(std::nullopt);
    const CurrentShift shift = CurrentShift::data(open);
    const CurrentShift failed = CurrentShift::error(QStringLiteral("offline"));
    struct Case {
        const char *label;
        bool pick;
        CurrentShift current;
        double width;
        CashierView view;
    } cases[] = {
        {"the pick comes before an open shift", true, shift, 1366, CashierView::counterPick},
        {"the pick while loading", true, loading, 1366, CashierView::counterPick},
        {"no open shift", false, none, 1366, CashierView::startShift},
        {"loading without a value", false, loading, 1366, CashierView::waiting},
        {"a failed stream lets order entry through", false, failed, 1366, CashierView::wideEntry},
        {"768 is wide", false, shift, 768, CashierView::wideEntry},
        {"767 is a phone", false, shift, 767, CashierView::phoneEntry},
        {"phone after a failure", false, failed, 393, CashierView::phoneEntry},
        {"a value kept while reloading", false, CurrentShift::loading().withPrevious(&*shift.valueOrNull()), 393,
         CashierView::phoneEntry},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the label names the row that
    // failed.
    for (const Case &c : cases) EXPECT_EQ(cashierViewFor(c.pick, c.current, c.width), c.view) << c.label;
}

TEST(CashierViewModelTest, BillBarText) {
    EXPECT_EQ(billBarItemsText(6), QStringLiteral("6 items"));
}

}  // namespace

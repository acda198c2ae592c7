#pragma once

#include <QString>

namespace e2e {

class DayRun;

// The second day, after the first day's close and its checks: the back office's morning on the
// till (a supplier, a purchase paid from the drawer, one on credit, an expense by UPI) and the
// shift's close, whose drawer must hold the float less what the drawer paid.
void runTheSecondDay(DayRun &run);

// The parts of the second day, one file each.
void secondShiftOpens(DayRun &run);
void morningPurchases(DayRun &run);
void morningExpense(DayRun &run);
void secondDayClose(DayRun &run);
void checkTheBackOffice(DayRun &run);

// The supplier of the morning and what the day buys from them (prices include the tax).
struct Purchase {
    QString item;
    QString qty;
    QString unitCost;
    double total = 0;  // qty x unit cost, as the test computes it
};
inline const QString kSupplier = QStringLiteral("Fresh Farms");
inline const QString kSupplierPhone = QStringLiteral("9800000011");
inline const Purchase kDrawerPurchase{QStringLiteral("Onions"), QStringLiteral("10"), QStringLiteral("40"), 400};
inline const Purchase kCreditPurchase{QStringLiteral("Paneer"), QStringLiteral("2"), QStringLiteral("300"), 600};
inline const QString kExpenseAmount = QStringLiteral("250");
inline const QString kExpenseWhat = QStringLiteral("Gas refill");

}  // namespace e2e

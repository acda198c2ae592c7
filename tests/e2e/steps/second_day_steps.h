#pragma once

#include <QString>

namespace e2e {

class DayRun;
class Device;

// The second day, after the first day's close and its checks: the back office's morning on the
// till (a supplier, a purchase paid from the drawer, one on credit, an expense by UPI, a fund
// transfer between two accounts); two waiters' Dining rounds through the kitchen to the till's
// card bills, one sent while the server is down; a web order accepted at the till's desk, raced
// for by two riders and delivered for cash; a cash sale on the second till; each till's close,
// whose drawer must hold its float less what the drawer paid plus its cash; the sales report
// (screen, CSV, PDF), the dashboard, the day book and the money accounts against the records;
// the checks of both days' bills.
void runTheSecondDay(DayRun &run);

// The parts of the second day, one file each.
void secondShiftOpens(DayRun &run);
void morningPurchases(DayRun &run);
void morningExpense(DayRun &run);
void morningFundTransfer(DayRun &run);
void floorStaffJoin(DayRun &run);
void waitersSendRounds(DayRun &run);
void aRoundWhileTheServerIsDown(DayRun &run);
void kitchenCooksTheFloor(DayRun &run);
void tillBillsTheFloor(DayRun &run);
void webOrderIsAccepted(DayRun &run);
void ridersRaceForTheOrder(DayRun &run);
void riderDelivers(DayRun &run);
void secondDayClose(DayRun &run);
// The owner's phone lowers the discount limit and changes the void PIN; till 2 takes both at once.
void ownerChangesPinMidday(DayRun &run);
void secondTillSellsForCash(DayRun &run);
void closeDaySecondTill(DayRun &run);
void closeDayReportsAgree(DayRun &run);
void closeDayBooksAgree(DayRun &run);

// On the day-close page: types `counted` as the drawer's count, reconciles and closes the shift;
// returns with the Z report shown.
void tillClosesShiftCounting(Device &till, const QString &counted);
void checkTheSecondDaysBills(DayRun &run);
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
// The web order's cash, collected by the rider and handed in to the till's drawer before the
// close: two Veg Biryani at 140, 280 with 5 % GST.
inline constexpr double kRiderCash = 294;
inline const QString kExpenseAmount = QStringLiteral("250");
inline const QString kExpenseWhat = QStringLiteral("Gas refill");
// The void PIN the owner sets mid-way through the second day.
inline const QString kMiddayVoidPin = QStringLiteral("8765");

}  // namespace e2e

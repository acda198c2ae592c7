#pragma once

namespace e2e {

class DayRun;

// The second day's back office and books, one file each (books_day_*.cpp).

// A second web order, accepted at the desk, is called off by its customer on the site: the
// riders' lists drop it and nothing is billed. A delivery phoned in and sent from the till as
// cash on delivery is called off the same way: the till voids its bill by itself.
void customersCallOrdersOff(DayRun &run);
// The stamp card: turned on, a regular's returning bill earns a stamp, a fresh receipt's join QR
// decodes to its link and a claim on the site lands on the bill.
void stampCardDay(DayRun &run);
// Kitchen stock: the display requests two items; the owner's phone and the till answer each at
// once, one fulfilled and one rejected; the stock moves once.
void kitchenRequestsStock(DayRun &run);
// Payroll after the close: attendance for two, a salary advance kept as an expense, a payslip's
// statement link.
void eveningPayroll(DayRun &run);
// After the day, computed here: every bill the cloud holds as printed is the one the printer
// received; every device's boxes hold the cloud's bills.
void checkReceiptsAndBoxes(DayRun &run);

}  // namespace e2e

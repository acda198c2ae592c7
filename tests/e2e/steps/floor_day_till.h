#pragma once

#include <QString>
#include <QStringList>

namespace e2e {

class DayRun;
class Device;

// On the till's cashier screen: Dining, the table and the seat; waits until the cart shows the
// seat's `lines` lines.
void tillOpensSeat(Device &till, int table, int seat, int lines);

// Bills the open seat by card, as `total` shows on the confirmation, and waits for the printed
// receipt naming `dishes` and for the seat's rounds billed with one bill in the cloud; that bill's
// number. `what` names the bill in the report.
QString tillBillsOpenSeatByCard(DayRun &run, Device &till, int table, int seat, const QStringList &dishes, double total,
                                const QString &what);

// The bill number every round of the seat carries once all are billed with one bill; empty
// before.
QString seatBilledWith(DayRun &run, int table, int seat);

}  // namespace e2e

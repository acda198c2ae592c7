#pragma once

// Two counters billing one seat's kitchen rounds at the same moment: the counter that claims the
// rounds first in the cloud bills them, the other mints nothing. The claim shares the close-batch
// claims with a waiter's PAY AT COUNTER, keyed by the seat's first round.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::cashier {

inline const QString kSeatBilledElsewhere = QStringLiteral("This seat is being billed on another counter.");

struct SeatBillClaim {
    std::optional<QString> key;  // held by this counter: recorded with the bill, or released
    bool refused = false;        // another counter holds or billed the rounds
};

// Nothing to claim without linked rounds; an unreachable cloud lets the bill go ahead (offline
// billing goes on, and the bill keeps the rounds from a second mint on this counter).
QCoro::Task<SeatBillClaim> claimSeatBill(QStringList linkedIds);
QCoro::Task<> recordSeatBill(SeatBillClaim claim, QString billNumber);
QCoro::Task<> releaseSeatBill(SeatBillClaim claim);

}  // namespace features::cashier

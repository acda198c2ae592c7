#pragma once

// Settling a pay-later bill in place, into the settling shift: re-read, claimed across tills,
// re-stamped, saved and pushed, the credit part booked. The choices are read when the claim and
// the writes happen, not when the cashier tapped.

#include "core/state/state_fwd.h"
#include "models/bill.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace features::cashier {

struct SettleChoice {
    std::function<QString()> method;     // read at the claim and at the writes
    std::function<QString()> typedCash;  // the cash part of a split, read at the write
    QString creditName;                  // a "Credit" settle's customer
    QString creditPhone;
};

enum class SettleOutcome { settled, alreadyRunning, settledHere, settledElsewhere, failed };

struct SettleDone {
    SettleOutcome outcome = SettleOutcome::failed;
    std::optional<Bill> bill;  // the settled bill
    QString method;
    std::optional<QStringList> loyaltyLines;  // none when they could not be read
};

// The typed cash part of a split: blank or unreadable counts 0; kept within 0 and `total`.
double cashPartOf(const QString &typed, double total);

// Whether a settle of `billId` runs on this device now.
bool isSettling(const QString &billId);

// Runs the settle through `container` (which outlives the sheet); never throws.
QCoro::Task<SettleDone> settlePendingBill(state::ProviderContainer *container, QString billId, SettleChoice choice);

}  // namespace features::cashier

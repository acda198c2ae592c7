#pragma once

// Recording a fund transfer: the transfer document, and, when exactly one side is the counter's
// drawer, the same money as a cash in or cash out of the open shift so its close still balances.

#include "core/utils/result.h"
#include "features/bank/fund_transfer_repository.h"
#include "features/dayclose/cash_session_service.h"
#include "models/cash_session.h"
#include "models/money_account.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace features::bank {

struct TransferResult {
    bool saved = false;         // the transfer document was written
    bool mirrored = false;      // the drawer side reached the shift (or its write is queued)
    bool noOpenShift = false;   // one side is the drawer and no shift was open
    bool mirrorFailed = false;  // one side is the drawer and the named shift did not take it
    bool operator==(const TransferResult &) const = default;
};

// The kinds of transfer, in the order the sheet offers them.
const QStringList &transferKinds();

// Only the characters 32 to 126, every run of whitespace as one blank, trimmed.
QString asciiText(const QString &text);
// "Transfer in - ATM Withdrawal - HDFC · 1234" folded to ASCII; the other side's label names it.
QString asciiReason(const FundTransfer &transfer, bool intoDrawer);

// Adds a movement to a shift's paid-in (true) or paid-out list; a failure when the shift did not take it.
using ShiftMirror = std::function<QCoro::Task<utils::Result<>>(QString sessionId, bool paidIn, CashMovement movement)>;

inline constexpr int64_t kMirrorWaitMs = 8'000;

// The cash movement of `shifts` as a mirror: its refusal (a counted or closed shift) is the failure.
ShiftMirror shiftMirror(dayclose::CashSessionService shifts);

// Starts writing the transfer into `transfers` (not awaited; a failure is logged) and mirrors a
// single drawer side into the transfer's shift through `mirror`, waiting at most 8 s: an expiry
// counts as mirrored, the shift's write going on by itself.
QCoro::Task<TransferResult> recordTransfer(FundTransferRepository transfers, ShiftMirror mirror, FundTransfer transfer,
                                           bool fromIsDrawer, bool toIsDrawer);

}  // namespace features::bank

/*
 * Records a fund transfer and mirrors it into the open shift when it touches the counter's drawer.
 * recordTransfer() saves the transfer first, then compares the two drawer flags. If exactly one is
 * set, it builds a cash movement whose reason comes from asciiReason() and hands it to the
 * ShiftMirror. shiftMirror() makes that mirror out of the shift service and turns a refused
 * movement into a Failure. The outcome travels back in the flags of TransferResult, and each way
 * the mirror can go wrong is also logged.
 */
#include "features/bank/fund_transfers.h"

#include "core/utils/async.h"
#include "features/bank/bank_log.h"
#include "features/dayclose/cash_session_service.h"

namespace features::bank {

namespace {

// Takes its arguments by value because the coroutine suspends at once, and both the task and the
// id must live in its own frame until the shift answers.
QCoro::Task<utils::Result<>> mirrorIntoShift(QCoro::Task<utils::Result<>> recording, QString sessionId) {
    const utils::Result<> taken = co_await std::move(recording);
    if (taken) co_return utils::Result<>();
    co_return utils::Failure{QStringLiteral("The shift did not take the transfer."),
                             QStringLiteral("shift %1 refused the movement").arg(sessionId)};
}

}  // namespace

ShiftMirror shiftMirror(dayclose::CashSessionService shifts) {
    return [shifts](QString sessionId, bool paidIn, CashMovement movement) {
        return mirrorIntoShift(shifts.recordMovement(sessionId, paidIn, std::move(movement)), sessionId);
    };
}

const QStringList &transferKinds() {
    static const QStringList kinds = {QStringLiteral("ATM Withdrawal"), QStringLiteral("Bank Deposit"),
                                      QStringLiteral("Partner Draw"), QStringLiteral("Owner Funding"),
                                      QStringLiteral("Transfer")};
    return kinds;
}

// Filtering comes before simplified(), so the gap a dropped character leaves closes up: "HDFC ·
// 1234" becomes "HDFC  1234" and then "HDFC 1234". Text with nothing in the range 32 to 126 comes
// back empty, which asciiReason() allows for.
QString asciiText(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 32 && c.unicode() <= 126) kept += c;
    return kept.simplified();
}

QString asciiReason(const FundTransfer &transfer, bool intoDrawer) {
    const QString prefix = intoDrawer ? QStringLiteral("Transfer in") : QStringLiteral("Transfer out");
    // A type with no ASCII characters folds to nothing, so the plain word stands in. A label that
    // folds to nothing is left out together with its dash.
    QString kind = asciiText(transfer.type);
    if (kind.isEmpty()) kind = QStringLiteral("Transfer");
    const QString label = asciiText(intoDrawer ? transfer.fromLabel : transfer.toLabel);
    QString reason = prefix + QStringLiteral(" - ") + kind;
    if (!label.isEmpty()) reason += QStringLiteral(" - ") + label;
    return reason;
}

QCoro::Task<TransferResult> recordTransfer(FundTransferRepository transfers, ShiftMirror mirror, FundTransfer transfer,
                                           bool fromIsDrawer, bool toIsDrawer) {
    if (!transfers.save(transfer)) co_return TransferResult{};

    TransferResult result;
    result.saved = true;
    // Equal flags mean the drawer's cash does not change: neither side is the drawer, or what
    // leaves it also enters it.
    if (fromIsDrawer == toIsDrawer) co_return result;
    if (transfer.sessionId.isEmpty()) {
        result.noOpenShift = true;
        co_return result;
    }
    CashMovement movement;
    movement.amount = transfer.amount;
    // Past the equality check exactly one flag is true, so toIsDrawer alone gives the direction:
    // true is paid in, false is paid out.
    movement.reason = asciiReason(transfer, toIsDrawer);
    movement.at = transfer.at;

    bool taken = false;
    try {
        // Three outcomes: no value is an expired wait and counts as taken, a good result is taken,
        // and a failure is a refusal. A throwing mirror leaves `taken` false, so it is reported
        // like a refusal while the transfer itself stays saved.
        const std::optional<utils::Result<>> answer =
            co_await async::withTimeout(mirror(transfer.sessionId, toIsDrawer, movement), kMirrorWaitMs);
        if (!answer) {
            accountsLog(QStringLiteral("drawer mirror queued offline"));
            taken = true;
        } else if (*answer) {
            taken = true;
        } else {
            accountsLog(QStringLiteral("drawer mirror refused: %1").arg(answer->failure().cause));
        }
    } catch (const std::exception &) {
        accountsLog(QStringLiteral("drawer mirror failed: %1").arg(utils::currentCause()));
    }
    result.mirrored = taken;
    result.mirrorFailed = !taken;
    co_return result;
}

}  // namespace features::bank

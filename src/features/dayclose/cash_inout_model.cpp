/*
 * Holds the rules and wording of a cash movement apart from the dialog, so they work without any
 * widget.
 */
#include "features/dayclose/cash_inout_model.h"

#include <cmath>

namespace features::dayclose {

QString cashInOutTitle(bool cashIn) {
    return cashIn ? QStringLiteral("Cash In") : QStringLiteral("Cash Out");
}

QString cashInOutReasonHint(bool cashIn) {
    return cashIn ? QStringLiteral("e.g. Owner top-up") : QStringLiteral("e.g. Supplier payment");
}

std::optional<double> parseMovementAmount(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

CashMovement cashMovement(bool cashIn, double amount, const QString &reason, const DateTime &at) {
    CashMovement m;
    m.amount = amount;
    // A blank reason falls back to the title, so "  " on a cash-in is stored as "Cash In".
    m.reason = reason.trimmed().isEmpty() ? cashInOutTitle(cashIn) : reason.trimmed();
    m.at = at;
    return m;
}

QString movementResultText(bool cashIn, bool recorded) {
    return recorded ? cashInOutTitle(cashIn) + QStringLiteral(" recorded")
                    : kMovementFailedText;
}

}  // namespace features::dayclose

#pragma once

// The texts and checks of the cash in and out dialog. Pure.

#include "core/utils/date_time.h"
#include "models/cash_session.h"

#include <QString>

#include <optional>

namespace features::dayclose {

QString cashInOutTitle(bool cashIn);
QString cashInOutReasonHint(bool cashIn);
// The typed amount when it is a number above 0; none otherwise.
std::optional<double> parseMovementAmount(const QString &text);
inline const QString kInvalidAmountText = QStringLiteral("Enter a valid amount");
// The trimmed reason, or the title when it is blank.
CashMovement cashMovement(bool cashIn, double amount, const QString &reason, const DateTime &at);
inline const QString kMovementFailedText = QStringLiteral("Could not record — check your connection.");
QString movementResultText(bool cashIn, bool recorded);

}  // namespace features::dayclose

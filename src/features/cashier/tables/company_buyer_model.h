#pragma once

// The company buyer's rules: the tax number by region, what the field keeps, when SAVE is on,
// and the record the dialog returns.

#include "features/cashier/order/cashier_side_state.h"

#include <QString>

#include <optional>

namespace features::cashier {

// AE: exactly 15 digits; elsewhere at least 8 characters of any kind (trimmed first).
bool trnValid(const QString &trn, bool uae);
// The error under the tax field: only for a non-empty, invalid number.
std::optional<QString> trnError(const QString &trn, bool uae);
bool canSaveBuyer(const QString &name, const QString &trn, bool uae);
// What the AE tax field keeps of typed or pasted text: its digits, at most 15.
QString cleanTrnInput(const QString &text);
inline constexpr int kUaeTrnDigits = 15;

QString trnHint(bool uae);
// The three texts trimmed; an empty address stays "".
B2bInfo buyerResult(const QString &name, const QString &trn, const QString &address);

}  // namespace features::cashier

#pragma once

// What the fund transfer screen and its sheet show and decide, without widgets.

#include "core/region/region_config.h"
#include "core/widgets/snack_bar_message.h"
#include "features/bank/fund_transfers.h"
#include "models/auth_session.h"
#include "models/cash_session.h"
#include "models/money_account.h"

#include <optional>
#include <vector>

namespace features::bank {

// "05 Mar 2025 | 07:05:09 PM".
QString transferTimeText(const DateTime &at);
// The kind, then " · " and who recorded it when known.
QString transferKindLine(const FundTransfer &transfer);
double transfersTotal(const std::vector<FundTransfer> &transfers);

// Who recorded it: the open shift's cashier, else the signed-in name, else the role.
QString transferByName(const std::optional<CashSession> &shift, const std::optional<AuthSession> &session);

// The note under the fields when exactly one chosen side is the drawer; empty otherwise.
QString drawerNote(const MoneyAccount *from, const MoneyAccount *to);

// The balance under an account picker, in the region's money; empty when it is not known.
QString pickerBalanceText(const std::optional<double> &balance, const RegionConfig &region);

// The amount field's check: "Enter an amount" unless the trimmed text reads above 0.
QString amountError(const QString &text);

// The message on the screen after CONFIRM.
SnackBarMessage transferMessage(const TransferResult &result);

// The "To" choices: the active accounts but the one chosen as From.
std::vector<MoneyAccount> toChoices(const std::vector<MoneyAccount> &active, const QString &fromId);

struct TransferInput {
    QString fromId;
    QString toId;
    QString amountText;
    QString kind;
    QString description;
};

// The transfer to record, or none when the accounts are missing, the same, or the amount is not
// above 0. `sessionId` is the open shift's (empty without one).
std::optional<FundTransfer> buildTransfer(const TransferInput &input, const std::vector<MoneyAccount> &active,
                                          const QString &byName, const QString &sessionId, const DateTime &now,
                                          const QString &id);

}  // namespace features::bank

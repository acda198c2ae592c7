/*
 * Turns transfers, accounts and field text into the strings, messages and records the transfer
 * screen and its sheet need, as functions without state. One parser reads the amount for both the
 * field's check and the building of the transfer, so the two agree on what counts as an amount.
 * Building looks the accounts up again and refuses bad input instead of relying on earlier checks.
 */
#include "features/bank/fund_transfer_model.h"

#include "core/printer/ticket_dates.h"

namespace features::bank {

namespace {

// The result points into the given vector, so it is valid only while that vector lives unchanged.
const MoneyAccount *findAccount(const std::vector<MoneyAccount> &accounts, const QString &id) {
    for (const MoneyAccount &account : accounts)
        if (account.id == id) return &account;
    return nullptr;
}

// Empty or unreadable text becomes 0, which callers reject. The number is read in the C locale: "
// 12.50 " gives 12.5, while "1,200" fails and gives 0.
double amountOf(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

}  // namespace

QString transferTimeText(const DateTime &at) {
    return ticket_dates::format(at.toLocal(), QStringLiteral("dd MMM yyyy | hh:mm:ss AP"));
}

QString transferKindLine(const FundTransfer &transfer) {
    if (transfer.byName.isEmpty()) return transfer.type;
    return transfer.type + QStringLiteral(" · ") + transfer.byName;
}

double transfersTotal(const std::vector<FundTransfer> &transfers) {
    double total = 0;
    for (const FundTransfer &transfer : transfers) total += transfer.amount;
    return total;
}

// A name of spaces counts as missing and falls through to the next source. With neither shift nor
// session the result is empty.
QString transferByName(const std::optional<CashSession> &shift, const std::optional<AuthSession> &session) {
    if (shift && !shift->cashierName.trimmed().isEmpty()) return shift->cashierName.trimmed();
    if (!session) return QString();
    if (!session->name.trimmed().isEmpty()) return session->name.trimmed();
    return session->role;
}

QString drawerNote(const MoneyAccount *from, const MoneyAccount *to) {
    // Two drawers, or two accounts that are not, leave the drawer's cash as it was. Past this line
    // the sides differ, so testing `from` settles the direction.
    if (!from || !to || from->isDrawer() == to->isDrawer()) return QString();
    if (from->isDrawer())
        return QStringLiteral(
            "Cash leaves the counter drawer — this shift's Cash Out records it, so the close still balances.");
    return QStringLiteral(
        "Cash arrives in the counter drawer — this shift's Cash In records it, so the close still balances.");
}

QString pickerBalanceText(const std::optional<double> &balance, const RegionConfig &region) {
    return balance ? region.money(*balance) : QString();
}

QString amountError(const QString &text) {
    return amountOf(text) > 0 ? QString() : QStringLiteral("Enter an amount");
}

// The first matching outcome wins, so a missing shift hides a failed mirror if both are set. The
// two warnings stay up for 6 seconds because they ask the user to act.
SnackBarMessage transferMessage(const TransferResult &result) {
    using Tone = SnackBarMessage::Tone;
    if (!result.saved) return {.text = QStringLiteral("Could not save — no restaurant selected"), .tone = Tone::error};
    if (result.noOpenShift)
        return {.text = QStringLiteral("Transfer saved. No shift is open — when you start one, set the opening float "
                                       "to the drawer you actually count (it already includes this)."),
                .durationMs = 6'000,
                .tone = Tone::warning};
    if (result.mirrorFailed)
        return {.text = QStringLiteral("Transfer saved, but this shift did not record it — it may have been counted or "
                                       "closed. Its Z-report will be off by this amount; note it before you close."),
                .durationMs = 6'000,
                .tone = Tone::warning};
    return {.text = QStringLiteral("Transfer recorded"), .durationMs = 2'000};
}

// An id that matches no account leaves the whole list, as before a From is chosen.
std::vector<MoneyAccount> toChoices(const std::vector<MoneyAccount> &active, const QString &fromId) {
    std::vector<MoneyAccount> out;
    for (const MoneyAccount &account : active)
        if (account.id != fromId) out.push_back(account);
    return out;
}

std::optional<FundTransfer> buildTransfer(const TransferInput &input, const std::vector<MoneyAccount> &active,
                                          const QString &byName, const QString &sessionId, const DateTime &now,
                                          const QString &id) {
    // The lookup uses the accounts active now, so one that is no longer in the list since it was
    // picked is refused.
    const MoneyAccount *from = findAccount(active, input.fromId);
    const MoneyAccount *to = findAccount(active, input.toId);
    if (!from || !to || from->id == to->id) return std::nullopt;
    const double amount = amountOf(input.amountText);
    // Written as a negated comparison so that NaN is refused too; `amount <= 0` would let it
    // through.
    if (!(amount > 0)) return std::nullopt;
    FundTransfer transfer;
    transfer.id = id;
    transfer.fromAccountId = from->id;
    transfer.toAccountId = to->id;
    transfer.amount = amount;
    transfer.type = input.kind;
    transfer.description = input.description.trimmed();
    transfer.at = now;
    transfer.byName = byName;
    transfer.sessionId = sessionId;
    // The labels are stored with the transfer, so its tile can name both sides without looking the
    // accounts up.
    transfer.fromLabel = from->label();
    transfer.toLabel = to->label();
    return transfer;
}

}  // namespace features::bank

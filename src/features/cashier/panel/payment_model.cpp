/*
 * Works out the values the payment area shows and stores, without touching a widget: the method
 * chips, the card scheme a bill records, the parts of a split, a tip from a percentage, and change
 * or shortfall. The functions depend on their arguments alone, except the two overloads taking the
 * state container, which read their inputs from it and pass them to the plain versions. Payment
 * methods are compared by their text, so a chip's label is also the value matched against the
 * chosen method.
 */
#include "features/cashier/panel/payment_model.h"

#include "core/region/region_config.h"
#include "core/state/provider_container.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"
#include "features/accounts/accounts_repository.h"
#include "features/cashier/order/cashier_side_state.h"
#include "models/money_account.h"

#include <algorithm>
#include <cmath>

namespace features::cashier {

using panel_style::Ink;

std::vector<PaymentChipView> paymentChips(const RegionConfig &region, const QStringList &customMethods,
                                          const std::optional<QString> &method) {
    using Kind = PaymentChipView::Kind;
    std::vector<PaymentChipView> chips;
    chips.push_back({Kind::cash, QStringLiteral("Cash"), Ink::green});
    if (region.upiEnabled) chips.push_back({Kind::upi, QStringLiteral("UPI"), Ink::violet});
    chips.push_back({Kind::card, QStringLiteral("Card"), Ink::blue});
    chips.push_back({Kind::split, QStringLiteral("Split"), Ink::blue});
    chips.push_back({Kind::credit, QStringLiteral("Credit"), Ink::amber});
    for (const QString &own : customMethods) chips.push_back({Kind::own, own, Ink::violet});
    // With no method chosen, no chip is selected. The match is on the exact text, case included.
    for (PaymentChipView &chip : chips) chip.selected = method && *method == chip.label;
    return chips;
}

QStringList acceptedCardBrands(const std::vector<MoneyAccount> &activeAccounts) {
    // The search stops at the first account that takes cards, even if its own scheme list is
    // empty; later accounts are not merged in.
    for (const MoneyAccount &account : activeAccounts)
        if (account.methods.contains(QStringLiteral("Card"))) return account.cardBrands;
    return {};
}

std::optional<QString> cardBrandForBill(const QStringList &accepted, const std::optional<QString> &picked,
                                        const QString &method) {
    if (method != QStringLiteral("Card") && method != QStringLiteral("Split")) return std::nullopt;
    // A sole accepted scheme is recorded even when another one was picked earlier.
    if (accepted.size() == 1) return accepted.first();
    if (picked && accepted.contains(*picked)) return picked;
    return std::nullopt;
}

QStringList acceptedCardBrands(state::ProviderContainer &container) {
    return acceptedCardBrands(container.read(features::accounts::activeAccountsProvider));
}

std::optional<QString> cardBrandForBill(state::ProviderContainer &container, const QString &method) {
    return cardBrandForBill(acceptedCardBrands(container), container.read(orderSideProvider).cardBrand, method);
}

SplitParts apportion(double total, double amount, bool creditOn, bool paidByCard) {
    // std::clamp needs an upper bound no lower than 0, hence the inner max. For a total of 500 and
    // 200 typed, the parts (cash, card, credit) are 200, 300, 0 without credit, and with credit
    // 200, 0, 300 or, paid by card, 0, 200, 300.
    const double v = std::clamp(amount, 0.0, std::max(total, 0.0));
    const double rest = total - v;
    if (!creditOn) return {v, rest, 0};
    return paidByCard ? SplitParts{0, v, rest} : SplitParts{v, 0, rest};
}

double automaticPart(double total, double splitCash, double splitCredit, bool creditOn) {
    const double part = creditOn ? splitCredit : total - splitCash;
    return std::clamp(part, 0.0, std::max(total, 0.0));
}

double readMoneyText(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString shortAmountText(double value) {
    return fmt::compactAmount(value);
}

double tipForPercent(double total, int percent) {
    // Total times percent is already in hundredths: 10 percent of 255.50 is 2555, which becomes
    // 25.55.
    return money::fromHundredths(money::roundBinary(total * static_cast<double>(percent)));
}

TenderedView tenderedView(double received, double due) {
    TenderedView view;
    const double d = received - due;
    // Half a hundredth of slack keeps floating-point residue from reading as a shortfall, while
    // 99.99 against 100 still counts as short.
    view.short_ = received > 0 && d < -0.005;
    view.label = view.short_ ? QStringLiteral("Short by") : QStringLiteral("Change due");
    view.amount = received > 0 ? std::abs(d) : 0;
    return view;
}

std::vector<int> quickCashNotes(const QString &country) {
    if (country == QStringLiteral("AE")) return {50, 100, 200, 500};
    return {100, 200, 500, 2000};
}

}  // namespace features::cashier

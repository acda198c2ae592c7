#pragma once

// The payment area's rules as plain functions: the method chips of a region, the card schemes
// the counter accepts and the one a card bill records, the split apportioning, the tip
// percentages and the cash calculator.

#include "core/state/state_fwd.h"
#include "features/cashier/order/current_order.h"
#include "features/cashier/panel/panel_style.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class RegionConfig;
struct MoneyAccount;

namespace features::cashier {

struct PaymentChipView {
    enum class Kind { cash, upi, card, split, credit, own };
    Kind kind = Kind::cash;
    QString label;
    panel_style::Ink ink = panel_style::Ink::green;
    bool selected = false;
};

// Cash, UPI (where the region offers it), Card, Split, Credit, then the restaurant's own methods
// in their stored order; the one equal to `method` is selected.
std::vector<PaymentChipView> paymentChips(const RegionConfig &region, const QStringList &customMethods,
                                          const std::optional<QString> &method);

// The card schemes of the first active account that takes "Card", as stored; none otherwise.
QStringList acceptedCardBrands(const std::vector<MoneyAccount> &activeAccounts);
// The scheme a bill paid by `method` records: none unless "Card" or "Split"; the only accepted
// scheme when there is one; else the picked scheme when it is accepted; else none.
std::optional<QString> cardBrandForBill(const QStringList &accepted, const std::optional<QString> &picked,
                                        const QString &method);
// The same, read from the state container (active accounts and the picked scheme).
QStringList acceptedCardBrands(state::ProviderContainer &container);
std::optional<QString> cardBrandForBill(state::ProviderContainer &container, const QString &method);

// The amount typed, clamped to 0..total, shared out: balance on card, or with the credit switch
// on the balance on credit and the amount paid now on cash or card.
SplitParts apportion(double total, double amount, bool creditOn, bool paidByCard);
// The split input's automatic part: total - splitCash (card balance) or splitCredit (credit
// balance), clamped to 0..total.
double automaticPart(double total, double splitCash, double splitCredit, bool creditOn);

// A money field's text read as a number: trimmed and parsed; 0 when it does not read as one.
double readMoneyText(const QString &text);
// Whole amounts without decimals, others with two ("10", "12.50").
QString shortAmountText(double value);

// p percent of the total to the nearest hundredth: round(total x p) / 100.
double tipForPercent(double total, int percent);

struct TenderedView {
    bool short_ = false;
    QString label;  // "Short by" or "Change due"
    double amount = 0;
};
TenderedView tenderedView(double received, double due);
// The quick-cash notes: 50, 100, 200, 500 in the UAE; 100, 200, 500, 2000 elsewhere.
std::vector<int> quickCashNotes(const QString &country);

}  // namespace features::cashier

#pragma once

// The payment area under the bill's totals: the method chips (or a partner's settlement hint),
// the credit customer bar, the split, card scheme, cash and tip inputs, the loyalty bar and the
// company buyer bar. It shows what the panel hands it and forwards taps to the cart.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/loyalty/loyalty_cards.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <optional>

namespace features::accounts {
class CardBrandChip;
}

namespace features::cashier {

struct CurrentOrder;
class CashTenderedInput;
class LoyaltyBar;
class SplitPaymentInput;
class TipInput;

struct PaymentAreaData {
    const CurrentOrder *cart = nullptr;
    const RestaurantSettings *settings = nullptr;
    double total = 0;
    bool compact = false;
    bool partnerHint = false;
    QString partnerTitle;
    QString partnerRef;
    bool partnerRefMissing = false;
    QStringList acceptedBrands;
    std::optional<QString> pickedBrand;
    std::optional<CreditInfo> credit;
    std::optional<B2bInfo> buyer;
    std::optional<features::loyalty::LoyaltyCard> loyaltyCard;
};

class PaymentArea : public QFrame {
    Q_OBJECT
public:
    explicit PaymentArea(state::ProviderContainer &container, QWidget *parent = nullptr);
    void render(const PaymentAreaData &data);
    // An emptied cart ends the inputs' state (what was typed, the switches).
    void dropInputs();

    SplitPaymentInput *splitInput() const { return split_; }
    TipInput *tipInput() const { return tip_; }
    CashTenderedInput *tenderedInput() const { return tendered_; }

private:
    void renderChips(const PaymentAreaData &data);
    void renderBrands(const PaymentAreaData &data);
    void renderBuyer(const PaymentAreaData &data);
    void selectCredit();
    void editBuyer();

    state::ProviderContainer &container_;
    double total_ = 0;
    QString chipsShown_;
    QHash<QString, QPointer<QPushButton>> chipButtons_;  // each method's chip, by its label
    QString brandsShown_;
    QHash<QString, QPointer<features::accounts::CardBrandChip>> brandChips_;  // each scheme's chip, by its id
    QString buyerShown_;
    QWidget *chips_;
    QPushButton *creditBar_;
    QWidget *splitSlot_;
    QWidget *brands_;
    QWidget *tenderedSlot_;
    QBoxLayout *tipLoyalty_;
    QWidget *tipSlot_;
    LoyaltyBar *loyalty_;
    QWidget *buyer_;
    SplitPaymentInput *split_ = nullptr;
    TipInput *tip_ = nullptr;
    CashTenderedInput *tendered_ = nullptr;
    bool askingCredit_ = false;
};

}  // namespace features::cashier

#pragma once

// The loyalty bar of the bill: links the bill to a customer's card by mobile number, shows the
// card's progress and redeems a full card's reward as a "loyalty" discount.

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/loyalty/loyalty_cards.h"

#include <QFrame>

#include <memory>
#include <optional>

struct RestaurantSettings;

namespace features::cashier {

struct CurrentOrder;

class LoyaltyBar : public QFrame {
    Q_OBJECT
public:
    explicit LoyaltyBar(state::ProviderContainer &container, QWidget *parent = nullptr);
    void render(const CurrentOrder &cart, const RestaurantSettings &settings,
                const std::optional<features::loyalty::LoyaltyCard> &card);

    void attach();
    void redeem();

private:
    void unlink();

    state::ProviderContainer &container_;
    QPushButton *prompt_;
    QWidget *linked_;
    QLabel *phone_;
    QLabel *status_;
    QPushButton *redeem_;
    bool attaching_ = false;
};

// Asks a mobile number (or its last digits) with the regulars or the matching cards listed;
// answers the typed text or a picked card's key, none on "Cancel".
class LoyaltyAttachDialog : public DialogRoute {
    Q_OBJECT
public:
    LoyaltyAttachDialog(bool points, features::loyalty::CardMap cards, QWidget *parent = nullptr);
    static LoyaltyAttachDialog *open(QWidget *from, bool points, features::loyalty::CardMap cards);
    ~LoyaltyAttachDialog() override;

private:
    void refreshList();
    QWidget *cardRow(const features::loyalty::LoyaltyCard &card);

    features::loyalty::CardMap cards_;
    AppTextField *field_;
    QLabel *header_;
    QVBoxLayout *rows_;
    std::unique_ptr<widgets::KeyedRows<QString, features::loyalty::LoyaltyCard>> cardRows_;
};

}  // namespace features::cashier

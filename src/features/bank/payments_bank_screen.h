#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "models/money_account.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace features::bank {

// "Payments & Bank": the active money accounts with their balances, where each sales payment
// method lands, the accepted card schemes, and what a balance counts.
class PaymentsBankScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit PaymentsBankScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~PaymentsBankScreen() override;

    // Asks which active account `method` lands in and writes the change in one batch.
    void pickAccountForMethod(const QString &method);
    void confirmRemove(const MoneyAccount &account);
    void toggleCardBrand(const QString &brandId);

private:
    // An account with the balance its tile shows.
    using ShownAccount = std::pair<MoneyAccount, double>;

    void resizeEvent(QResizeEvent *event) override;
    void refresh() override;
    QWidget *noAccountsCard();
    QWidget *accountTile(const MoneyAccount &account, double balance);

    QLabel *status_;
    QWidget *body_;
    QVBoxLayout *accounts_;
    QWidget *noAccounts_;
    std::unique_ptr<widgets::KeyedRows<QString, ShownAccount>> accountTiles_;
    QVBoxLayout *methods_;
    QStringList shownMethods_;  // each method and the account it lands in
    QWidget *cardsSection_;
    FlowLayout *cards_;
    QLabel *cardHelp_;
    bool narrow_ = false;  // a phone: a tile's balance goes under its name
};

// The method sheet's answer: the chosen account's id, or none for "Not tracked" and a dismissal.
QCoro::Task<std::optional<QString>> askAccountForMethod(QWidget *from, QString method,
                                                        std::vector<MoneyAccount> active);

}  // namespace features::bank

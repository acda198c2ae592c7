#pragma once

#include "core/widgets/dialogs.h"
#include "features/cashier/customers/customer_dialog_model.h"
#include "features/cashier/order/cashier_side_state.h"

#include <QCoroTask>

#include <optional>

class AppButton;
class AppTextField;
class QFrame;
class QLabel;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::cashier {

// "Credit — Customer Details": the mobile and the name of the customer a bill goes on credit to.
// While the number is typed it shows the credit book's balance of that number on this device and
// fills an empty name from the saved customers. Answers both texts trimmed; writes nothing.
class CreditCustomerDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit CreditCustomerDialog(const std::optional<CreditInfo> &initial, state::ProviderContainer &container,
                                  QWidget *parent = nullptr);

    static CreditCustomerDialog *open(QWidget *from, state::ProviderContainer &container,
                                      const std::optional<CreditInfo> &initial);
    static std::optional<CreditInfo> resultOf(const QVariant &answer);

    bool canSave() const;
    bool returning() const { return returning_; }
    double balance() const { return balance_; }
    void save();

private:
    void phoneChanged();
    void lookUp(QString key);
    void showBalance(double balance);
    void refresh();

    state::ProviderWatcher *watcher_;
    PhoneLookup lookup_;
    bool returning_ = false;
    double balance_ = 0;
    AppTextField *phone_;
    AppTextField *name_;
    QWidget *returningLine_;
    QFrame *balanceBox_;
    QLabel *balanceIcon_;
    QLabel *balanceWords_;
    QLabel *balanceAmount_;
    AppButton *save_;
};

QCoro::Task<std::optional<CreditInfo>> showCreditCustomerDialog(QWidget *from, state::ProviderContainer &container,
                                                                std::optional<CreditInfo> initial);

}  // namespace features::cashier

#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/cashier/customers/customer_details_dialog.h"
#include "features/cashier/order/cashier_side_state.h"

#include <QCoroTask>

#include <optional>

namespace features::cashier {

// "Credit — Customer Details": the mobile and the name of the customer a bill goes on credit to.
// While the number is typed it shows the credit book's balance of that number on this device and
// fills an empty name from the saved customers. Answers both texts trimmed; writes nothing.
class CreditCustomerDialog : public CustomerDetailsDialog {
    Q_OBJECT
public:
    using Info = CreditInfo;

    explicit CreditCustomerDialog(const std::optional<Info> &initial, state::ProviderContainer &container,
                                  QWidget *parent = nullptr);

    static std::optional<Info> resultOf(const QVariant &answer);

    bool canSave() const override;
    double balance() const { return balance_; }
    void save() override;

private:
    void lookUp(QString key) override;
    void showBalance(double balance);

    double balance_ = 0;
    QFrame *balanceBox_;
    QLabel *balanceIcon_;
    QLabel *balanceWords_;
    QLabel *balanceAmount_;
};

QCoro::Task<std::optional<CreditInfo>> showCreditCustomerDialog(QWidget *from, state::ProviderContainer &container,
                                                                std::optional<CreditInfo> initial);

}  // namespace features::cashier

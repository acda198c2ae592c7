#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/cashier/customers/customer_details_dialog.h"
#include "features/cashier/order/cashier_side_state.h"

#include <QCoroTask>

#include <optional>

namespace features::cashier {

// "Delivery — Customer Details": the mobile, an optional name and the address. A number long
// enough is looked up among the saved customers to fill what is still empty; the picker searches
// them all. Answers the three texts trimmed; writes nothing itself.
class DeliveryDetailsDialog : public CustomerDetailsDialog {
    Q_OBJECT
public:
    using Info = DeliveryInfo;

    explicit DeliveryDetailsDialog(const std::optional<Info> &initial, state::ProviderContainer &container,
                                   QWidget *parent = nullptr);

    static std::optional<Info> resultOf(const QVariant &answer);

    bool canSave() const override;
    void save() override;
    // Fills the fields from a customer picked in the saved-customer list.
    void pick(const SavedCustomer &customer);

private:
    void lookUp(QString key) override;
    void pickSaved();

    QPlainTextEdit *address_;
};

QCoro::Task<std::optional<DeliveryInfo>> showDeliveryDetailsDialog(QWidget *from, state::ProviderContainer &container,
                                                                   std::optional<DeliveryInfo> initial);

}  // namespace features::cashier

#pragma once

#include "core/widgets/dialogs.h"
#include "features/cashier/customers/customer_dialog_model.h"
#include "features/cashier/order/cashier_side_state.h"

#include <QCoroTask>

#include <optional>

class AppButton;
class AppTextField;
class QLabel;
class QPlainTextEdit;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::cashier {

// "Delivery — Customer Details": the mobile, an optional name and the address. A number long
// enough is looked up among the saved customers to fill what is still empty; the picker searches
// them all. Answers the three texts trimmed; writes nothing itself.
class DeliveryDetailsDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit DeliveryDetailsDialog(const std::optional<DeliveryInfo> &initial, state::ProviderContainer &container,
                                   QWidget *parent = nullptr);

    static DeliveryDetailsDialog *open(QWidget *from, state::ProviderContainer &container,
                                       const std::optional<DeliveryInfo> &initial);
    static std::optional<DeliveryInfo> resultOf(const QVariant &answer);

    bool canSave() const;
    bool returning() const { return returning_; }
    void save();
    // Fills the fields from a customer picked in the saved-customer list.
    void pick(const SavedCustomer &customer);

private:
    void phoneChanged();
    void lookUp(QString key);
    void pickSaved();
    void refresh();

    state::ProviderWatcher *watcher_;
    PhoneLookup lookup_;
    bool returning_ = false;
    AppTextField *phone_;
    AppTextField *name_;
    QPlainTextEdit *address_;
    QWidget *returningLine_;
    AppButton *save_;
};

QCoro::Task<std::optional<DeliveryInfo>> showDeliveryDetailsDialog(QWidget *from, state::ProviderContainer &container,
                                                                   std::optional<DeliveryInfo> initial);

}  // namespace features::cashier

#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/customers/customer_dialog_model.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace features::cashier {

// What the delivery and the credit customer dialogs share: the mobile and the name fields, the
// returning-customer line, the confirm button, and the look-up of a number typed long enough.
class CustomerDetailsDialog : public DialogRoute {
    Q_OBJECT
public:
    virtual bool canSave() const = 0;
    bool returning() const { return returning_; }

protected:
    CustomerDetailsDialog(state::ProviderContainer &container, QWidget *parent);

    // "CANCEL" and the confirm button `saveLabel` at the end of the body.
    void addButtons(const QString &cancelName, const QString &saveLabel, const QString &saveName);
    // Follows the mobile field (set the initial texts before) and puts the focus in it.
    void followPhone();
    void refresh();
    // Looks `key` up among the saved customers. For one found while the field still shows that
    // number, `fill` fills what is empty and answers whether the customer is a returning one.
    void fillFromSaved(QString key, std::function<bool(const SavedCustomer &)> fill);
    void showReturning();

    AppTextField *phone_ = nullptr;
    AppTextField *name_ = nullptr;
    QWidget *returningLine_ = nullptr;
    AppButton *save_ = nullptr;
    state::ProviderWatcher *watcher_;
    PhoneLookup lookup_;  // the number last looked up

private:
    virtual void save() = 0;
    virtual void lookUp(QString key) = 0;
    void phoneChanged();

    bool returning_ = false;
};

// Opens a `Dialog` (the delivery or the credit one) filled from `initial` over the screen of `from`.
template <typename Dialog>
Dialog *openCustomerDetails(QWidget *from, state::ProviderContainer &container,
                            const std::optional<typename Dialog::Info> &initial) {
    auto *dialog = new Dialog(initial, container);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

// Opens a `Dialog` and answers the details it saved: none when it was cancelled.
template <typename Dialog>
QCoro::Task<std::optional<typename Dialog::Info>> askCustomerDetails(QWidget *from, state::ProviderContainer &container,
                                                                     std::optional<typename Dialog::Info> initial) {
    Dialog *dialog = openCustomerDetails<Dialog>(from, container, initial);
    const QVariant answer = co_await dialog->result();
    co_return Dialog::resultOf(answer);
}

}  // namespace features::cashier

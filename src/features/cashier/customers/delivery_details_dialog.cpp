/*
 * Asks for a delivery's mobile, optional name and address and answers them as one QVariantMap. The
 * fields are filled from the initial values, from a lookup of the typed phone key or from the
 * saved-customer picker. The phone and name fields, the buttons and the following of the phone
 * come from the base class; this class adds the address and decides how a found customer fills the
 * form. save() packs the map and resultOf() unpacks it by the same keys.
 */
#include "features/cashier/customers/delivery_details_dialog.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/customers/customer_dialog_parts.h"
#include "features/cashier/customers/customer_picker_sheet.h"
#include "features/cashier/customers/customer_providers.h"
#include "features/cashier/customers/object_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace features::cashier {

namespace names = customer_names;

DeliveryDetailsDialog::DeliveryDetailsDialog(const std::optional<DeliveryInfo> &initial,
                                             state::ProviderContainer &container, QWidget *parent)
    : CustomerDetailsDialog(container, parent) {
    setObjectName(names::deliveryDialog);
    setMaxWidth(460);
    body()->addWidget(customerDialogHeader(Icon::deliveryDining, QStringLiteral("Delivery — Customer Details"),
                                           QStringLiteral("Address prints on the KOT for the delivery")));
    auto *search = AppButton::outlined(QStringLiteral("SEARCH SAVED CUSTOMERS"), [this] { pickSaved(); });
    search->setObjectName(names::deliverySearch);
    search->setFillWidth();
    body()->addWidget(search);

    phone_ = mobileField(names::deliveryPhone);
    returningLine_ = returningLine(QStringLiteral("Returning customer — details filled"), names::deliveryReturning);
    name_ = nameField(QStringLiteral("Customer name (optional)"), names::deliveryName);
    address_ = new QPlainTextEdit;
    address_->setObjectName(names::deliveryAddress);
    address_->setPlaceholderText(QStringLiteral("Delivery address *"));
    // Tab moves on to the next widget instead of typing a tab into the address.
    address_->setTabChangesFocus(true);
    const int line = address_->fontMetrics().lineSpacing();
    // Room for two to three lines: a line spacing of 18 gives 2 * 18 + 34 = 70 to 3 * 18 + 34 = 88
    // pixels. A longer address scrolls.
    address_->setMinimumHeight(2 * line + 34);
    address_->setMaximumHeight(3 * line + 34);
    body()->addWidget(phone_);
    body()->addWidget(returningLine_);
    body()->addWidget(name_);
    body()->addWidget(address_);

    addButtons(names::deliveryCancel, QStringLiteral("SAVE"), names::deliverySave);

    // Initial values start no lookup: the fields are filled before they are followed.
    if (initial) {
        phone_->setText(initial->phone);
        name_->setText(initial->name);
        address_->setPlainText(initial->address);
    }
    // canSave() depends on the address, so each edit has to refresh the dialog.
    connect(address_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    // Return in the name leads to the address; qOverload picks the setFocus() that takes no
    // argument.
    connect(name_->field(), &QLineEdit::returnPressed, address_, qOverload<>(&QWidget::setFocus));
    followPhone();
}

std::optional<DeliveryInfo> DeliveryDetailsDialog::resultOf(const QVariant &answer) {
    if (!answer.isValid()) return std::nullopt;
    const QVariantMap map = answer.toMap();
    // Filled by position: address, name, phone. All three are texts, so a swapped order would
    // still compile.
    return DeliveryInfo{map.value(QStringLiteral("address")).toString(), map.value(QStringLiteral("name")).toString(),
                        map.value(QStringLiteral("phone")).toString()};
}

bool DeliveryDetailsDialog::canSave() const {
    return deliveryCanSave(phone_->text(), address_->toPlainText());
}

void DeliveryDetailsDialog::save() {
    // Checked here too, since save() is public and can be called while the form is incomplete.
    if (!canSave()) return;
    haptics::selectionClick();
    close(QVariantMap{{QStringLiteral("address"), address_->toPlainText().trimmed()},
                      {QStringLiteral("name"), name_->text().trimmed()},
                      {QStringLiteral("phone"), phone_->text().trimmed()}});
}

// The texts are read inside the callback, so whatever was typed before it runs counts. A field the
// fill holds no value for stays untouched.
void DeliveryDetailsDialog::lookUp(QString key) {
    fillFromSaved(std::move(key), [this](const SavedCustomer &saved) {
        const CustomerFill fill = deliveryFill(saved, name_->text(), address_->toPlainText());
        if (fill.name) name_->setText(*fill.name);
        if (fill.address) address_->setPlainText(*fill.address);
        return fill.returning;
    });
}

void DeliveryDetailsDialog::pick(const SavedCustomer &customer) {
    const QString key = CustomerRepository::keyOf(customer.phone);
    // Recorded before phone_ is set, so the change that setText() causes finds this key already
    // known.
    lookup_.remember(key);
    // Unlike lookUp(), a pick replaces the name and address outright, even with empty texts.
    name_->setText(customer.name);
    phone_->setText(key);
    address_->setPlainText(customer.address);
    showReturning();
    refresh();
}

void DeliveryDetailsDialog::pickSaved() {
    const CustomerLookups lookups = watcher_->read(customerLookupsProvider);
    widgets::start(this, QStringLiteral("cashier"), [this, lookups]() -> QCoro::Task<> {
        auto picking = showCustomerPicker(this, lookups.getAll);
        const std::optional<SavedCustomer> picked = co_await widgets::bound(this, std::move(picking));
        // A dismissed picker leaves the form as it was.
        if (picked) pick(*picked);
    });
}

QCoro::Task<std::optional<DeliveryInfo>> showDeliveryDetailsDialog(QWidget *from, state::ProviderContainer &container,
                                                                   std::optional<DeliveryInfo> initial) {
    return askCustomerDetails<DeliveryDetailsDialog>(from, container, std::move(initial));
}

}  // namespace features::cashier

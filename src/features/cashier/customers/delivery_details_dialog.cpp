#include "features/cashier/customers/delivery_details_dialog.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/customers/customer_dialog_parts.h"
#include "features/cashier/customers/customer_picker_sheet.h"
#include "features/cashier/customers/customer_providers.h"
#include "features/cashier/customers/object_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace features::cashier {

namespace names = customer_names;

DeliveryDetailsDialog::DeliveryDetailsDialog(const std::optional<DeliveryInfo> &initial,
                                             state::ProviderContainer &container, QWidget *parent)
    : DialogRoute(QString(), true, parent),
      watcher_(new state::ProviderWatcher(
          this, [] {}, container)) {
    setObjectName(names::deliveryDialog);
    setMaxWidth(460);
    titleLabel()->hide();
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
    address_->setTabChangesFocus(true);
    const int line = address_->fontMetrics().lineSpacing();
    address_->setMinimumHeight(2 * line + 34);
    address_->setMaximumHeight(3 * line + 34);
    body()->addWidget(phone_);
    body()->addWidget(returningLine_);
    body()->addWidget(name_);
    body()->addWidget(address_);

    auto *cancel = AppButton::outlined(QStringLiteral("CANCEL"), [this] {
        haptics::selectionClick();
        close();
    });
    cancel->setObjectName(names::deliveryCancel);
    save_ = AppButton::primary(QStringLiteral("SAVE"), [this] { save(); });
    save_->setObjectName(names::deliverySave);
    body()->addSpacing(4);
    body()->addLayout(cancelConfirmRow(cancel, save_));

    // Initial values start no lookup: the fields are filled before they are followed.
    if (initial) {
        phone_->setText(initial->phone);
        name_->setText(initial->name);
        address_->setPlainText(initial->address);
    }
    connect(phone_, &AppTextField::textChanged, this, [this] { phoneChanged(); });
    connect(address_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    connect(phone_->field(), &QLineEdit::returnPressed, name_->field(), qOverload<>(&QWidget::setFocus));
    connect(name_->field(), &QLineEdit::returnPressed, address_, qOverload<>(&QWidget::setFocus));
    refresh();
    QTimer::singleShot(0, phone_->field(), qOverload<>(&QWidget::setFocus));
}

DeliveryDetailsDialog *DeliveryDetailsDialog::open(QWidget *from, state::ProviderContainer &container,
                                                   const std::optional<DeliveryInfo> &initial) {
    auto *dialog = new DeliveryDetailsDialog(initial, container);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

std::optional<DeliveryInfo> DeliveryDetailsDialog::resultOf(const QVariant &answer) {
    if (!answer.isValid()) return std::nullopt;
    const QVariantMap map = answer.toMap();
    return DeliveryInfo{map.value(QStringLiteral("address")).toString(), map.value(QStringLiteral("name")).toString(),
                        map.value(QStringLiteral("phone")).toString()};
}

bool DeliveryDetailsDialog::canSave() const {
    return deliveryCanSave(phone_->text(), address_->toPlainText());
}

void DeliveryDetailsDialog::refresh() {
    setConfirmAllowed(save_, canSave());
}

void DeliveryDetailsDialog::save() {
    if (!canSave()) return;
    haptics::selectionClick();
    close(QVariantMap{{QStringLiteral("address"), address_->toPlainText().trimmed()},
                      {QStringLiteral("name"), name_->text().trimmed()},
                      {QStringLiteral("phone"), phone_->text().trimmed()}});
}

void DeliveryDetailsDialog::phoneChanged() {
    refresh();
    if (const auto key = lookup_.changedTo(phone_->text())) lookUp(*key);
}

void DeliveryDetailsDialog::lookUp(QString key) {
    const CustomerLookups lookups = watcher_->read(customerLookupsProvider);
    if (!lookups.getByPhone) return;
    widgets::start(this, QStringLiteral("cashier"), [this, key, lookups]() -> QCoro::Task<> {
        auto asking = lookups.getByPhone(key);
        const std::optional<SavedCustomer> saved = co_await widgets::bound(this, std::move(asking));
        // An answer for a number no longer in the field is dropped.
        if (!saved || !lookupStillApplies(key, phone_->text())) co_return;
        const CustomerFill fill = deliveryFill(*saved, name_->text(), address_->toPlainText());
        if (fill.name) name_->setText(*fill.name);
        if (fill.address) address_->setPlainText(*fill.address);
        if (fill.returning) {
            returning_ = true;
            returningLine_->show();
        }
        refresh();
    });
}

void DeliveryDetailsDialog::pick(const SavedCustomer &customer) {
    const QString key = CustomerRepository::keyOf(customer.phone);
    lookup_.remember(key);
    name_->setText(customer.name);
    phone_->setText(key);
    address_->setPlainText(customer.address);
    returning_ = true;
    returningLine_->show();
    refresh();
}

void DeliveryDetailsDialog::pickSaved() {
    const CustomerLookups lookups = watcher_->read(customerLookupsProvider);
    widgets::start(this, QStringLiteral("cashier"), [this, lookups]() -> QCoro::Task<> {
        auto picking = showCustomerPicker(this, lookups.getAll);
        const std::optional<SavedCustomer> picked = co_await widgets::bound(this, std::move(picking));
        if (picked) pick(*picked);
    });
}

QCoro::Task<std::optional<DeliveryInfo>> showDeliveryDetailsDialog(QWidget *from, state::ProviderContainer &container,
                                                                   std::optional<DeliveryInfo> initial) {
    DeliveryDetailsDialog *dialog = DeliveryDetailsDialog::open(from, container, initial);
    const QVariant answer = co_await dialog->result();
    co_return DeliveryDetailsDialog::resultOf(answer);
}

}  // namespace features::cashier

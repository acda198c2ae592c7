/*
 * Runs the part of a customer dialog that does not depend on its kind. Each edit of the mobile
 * field refreshes the confirm button and, for a new complete number, calls the subclass's
 * lookUp(), which can come back through fillFromSaved(). The subclass must create the fields and
 * the returning line and call addButtons() before followPhone().
 */
#include "features/cashier/customers/customer_details_dialog.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/customers/customer_dialog_parts.h"
#include "features/cashier/customers/customer_providers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace features::cashier {

CustomerDetailsDialog::CustomerDetailsDialog(state::ProviderContainer &container, QWidget *parent)
    : DialogRoute(QString(), true, parent),
      watcher_(new state::ProviderWatcher(
          this, [] {}, container)) {
    // The subclass puts its own header in the body, so the route's empty title would only take up
    // room.
    titleLabel()->hide();
}

void CustomerDetailsDialog::addButtons(const QString &cancelName, const QString &saveLabel, const QString &saveName) {
    auto *cancel = AppButton::outlined(QStringLiteral("CANCEL"), [this] {
        haptics::selectionClick();
        close();
    });
    cancel->setObjectName(cancelName);
    save_ = AppButton::primary(saveLabel, [this] { save(); });
    save_->setObjectName(saveName);
    body()->addSpacing(4);
    body()->addLayout(cancelConfirmRow(cancel, save_));
}

void CustomerDetailsDialog::followPhone() {
    connect(phone_, &AppTextField::textChanged, this, [this] { phoneChanged(); });
    connect(phone_->field(), &QLineEdit::returnPressed, name_->field(), qOverload<>(&QWidget::setFocus));
    refresh();
    // Waits for the event loop, as the dialog is still being constructed here. With the field as
    // context, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, phone_->field(), qOverload<>(&QWidget::setFocus));
}

void CustomerDetailsDialog::refresh() {
    setConfirmAllowed(save_, canSave());
}

void CustomerDetailsDialog::phoneChanged() {
    refresh();
    if (const auto key = lookup_.changedTo(phone_->text())) lookUp(*key);
}

void CustomerDetailsDialog::fillFromSaved(QString key, std::function<bool(const SavedCustomer &)> fill) {
    const CustomerLookups lookups = watcher_->read(customerLookupsProvider);
    if (!lookups.getByPhone) return;
    // The key, the look-ups and `fill` are captured by copy because the task goes on after this
    // function has returned.
    widgets::start(this, QStringLiteral("cashier"), [this, key, lookups, fill]() -> QCoro::Task<> {
        auto asking = lookups.getByPhone(key);
        const std::optional<SavedCustomer> saved = co_await widgets::bound(this, std::move(asking));
        // An answer for a number no longer in the field is dropped.
        if (!saved || !lookupStillApplies(key, phone_->text())) co_return;
        if (fill(*saved)) showReturning();
        refresh();
    });
}

// Nothing here hides the line again, so it stays on after a later number finds nobody.
void CustomerDetailsDialog::showReturning() {
    returning_ = true;
    returningLine_->show();
}

}  // namespace features::cashier

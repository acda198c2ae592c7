/*
 * Asks for a restaurant name in a modal route and hands the answer to a coroutine. The buttons
 * close the route, with the text or without a value; promptBusinessName pushes the dialog, waits
 * for its result and turns that into an optional string. No trimming or check for an empty name
 * happens here, so callers do both.
 */
#include "features/businesses/business_name_dialog.h"

#include "features/businesses/object_names.h"

#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/capitalised_words.h"
#include "core/widgets/overlay_host.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace features::businesses {

BusinessNameDialog::BusinessNameDialog(QWidget *parent) : DialogRoute(QStringLiteral("Add Restaurant"), true, parent) {
    setObjectName(QLatin1String(names::kNameDialog));
    field_ = new AppTextField(QString(), QStringLiteral("Restaurant name"));
    field_->setObjectName(QLatin1String(names::kNameField));
    field_->field()->setObjectName(QLatin1String(names::kNameField) + QStringLiteral(".input"));
    field_->setPrefixIcon(Icon::icon(Icon::storefront, AppColors::textSecondary(), 20));
    field_->setAutofocus(true);
    capitaliseWordsAsTyped(field_->field());
    body()->addWidget(field_);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(QLatin1String(names::kNameCancel));
    // The text is read when the button is tapped, not when the dialog is built.
    auto *create = AppButton::primary(QStringLiteral("Create"), [this] { close(field_->text()); });
    create->setObjectName(QLatin1String(names::kNameCreate));
    body()->addSpacing(4);
    body()->addLayout(actionRow({cancel, create}));
}

BusinessNameDialog *openBusinessNameDialog(QWidget *from) {
    auto *dialog = new BusinessNameDialog;
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

QCoro::Task<std::optional<QString>> promptBusinessName(QWidget *from) {
    BusinessNameDialog *dialog = openBusinessNameDialog(from);
    const QVariant answer = co_await dialog->result();
    // Cancel leaves an invalid QVariant, which becomes none. Create on an empty field gives a
    // valid QVariant holding an empty string, so the caller gets "" and not none.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString();
}

}  // namespace features::businesses

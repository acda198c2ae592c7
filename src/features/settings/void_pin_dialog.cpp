/*
 * Collects a new PIN twice and answers it only when both entries pass the check. ask() opens the
 * dialog and awaits it; save() either closes it with the PIN or shows why not and leaves it open.
 * Nothing is stored here, that is left to the caller.
 */
#include "features/settings/void_pin_dialog.h"

#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/text_style.h"
#include "features/settings/security_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::settings {

namespace {
// Both fields are made here so that they accept the same input. The limit of six stands in the
// filter and in the line edit's own maximum length, and the two have to be changed together.
AppTextField *pinField(const QString &label, const QString &name) {
    auto *field = new AppTextField(label);
    field->setObjectName(name);
    field->setObscured(true);
    field->setInputFilter(new DigitsOnlyValidator(6));
    field->setKeyboardType(Qt::ImhDigitsOnly);
    field->field()->setMaxLength(6);
    QFont font = field->field()->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    field->field()->setFont(font);
    return field;
}
}  // namespace

VoidPinDialog::VoidPinDialog(QWidget *parent)
    : DialogRoute(QStringLiteral("Set Void / Cancel PIN"), true, parent),
      pin_(pinField(QStringLiteral("New PIN"), QStringLiteral("voidPinDialog.pin"))),
      confirm_(pinField(QStringLiteral("Confirm PIN"), QStringLiteral("voidPinDialog.confirm"))),
      error_(styledLabel(QString(), AppTypography::bodySmall())) {
    setObjectName(QStringLiteral("voidPinDialog"));
    QLabel *text = styledLabel(
        QStringLiteral("Choose a 4-6 digit PIN. You will enter this to void a bill or cancel an order."),
        AppTypography::bodyMedium());
    text->setWordWrap(true);
    text->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(text);
    pin_->setAutofocus(true);
    body()->addWidget(pin_);
    body()->addWidget(confirm_);
    error_->setObjectName(QStringLiteral("voidPinDialog.error"));
    error_->setProperty("tone", QStringLiteral("error"));
    // Hidden until the first refused save, so the empty label takes no room.
    error_->hide();
    body()->addWidget(error_);

    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(QStringLiteral("voidPinDialog.cancel"));
    // The explicit this-> is needed: within this initializer a plain save names the button being
    // declared, not the method.
    auto *save = AppButton::primary(QStringLiteral("Save"), [this] { this->save(); });
    save->setObjectName(QStringLiteral("voidPinDialog.save"));
    body()->addLayout(actionRow({cancel, save}));
}

// Both entries are trimmed before they are compared, and the trimmed PIN is the one answered.
void VoidPinDialog::save() {
    const QString pin = pin_->text().trimmed();
    if (const auto error = pinEntryError(pin, confirm_->text().trimmed())) {
        error_->setText(*error);
        error_->show();
        // The error label has just become visible and needs room, so the dialog's surface is
        // placed again.
        placeSurface();
        return;
    }
    close(pin);
}

QCoro::Task<std::optional<QString>> VoidPinDialog::ask(QWidget *from) {
    return answerAs<QString>(from, new VoidPinDialog);
}

}  // namespace features::settings

/*
 * Wraps a line edit with a label and one message line, and decides which message stands. A refused
 * edit comes first, then a number above the maximum, then the result of the last validate().
 * inputProblem() works out the first two from the current state, and showMessage() is the one
 * place that writes the line and the field's "error" property. The signal handlers set up in the
 * constructor and in setInputFilter() keep refusal_ and editedLength_ up to date between them.
 */
#include "core/widgets/app_text_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QStyle>
#include <QVBoxLayout>

AppTextField::AppTextField(const QString &label, const QString &hint, QWidget *parent)
    : QWidget(parent),
      label_(styledLabel(label, AppTypography::label(), this)),
      field_(new QLineEdit(this)),
      error_(styledLabel(QString(), AppTypography::bodySmall(), this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(label_);
    layout->addWidget(field_);
    layout->addWidget(error_);
    label_->setVisible(!label.isEmpty());
    field_->setPlaceholderText(hint);
    field_->setFont(AppTypography::bodyMedium().font());
    error_->setProperty("tone", QStringLiteral("error"));
    error_->setWordWrap(true);
    error_->hide();
    // Connected before the handlers below, so a listener of this signal runs before an emptied
    // field has dropped its refusal.
    connect(field_, &QLineEdit::textChanged, this, &AppTextField::textChanged);
    // "<field>.message": the line under the field that tests and the automation read.
    connect(this, &QObject::objectNameChanged, error_,
            [this](const QString &name) { error_->setObjectName(name + QStringLiteral(".message")); });
    connect(field_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) refusal_.clear();  // an emptied field starts afresh
        // Without a maximum a non-empty text changes nothing here, so the validator's message
        // stays until the next validate().
        if (maximum_ || text.isEmpty()) showMessage();
    });
    // The refusal stands until the person takes text out: "-5" typed key by key keeps its message
    // on "5", so a quick hand never saves a figure it did not type.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Compares with the length after the last edit. With "12k" refused at length 2, typing
        // "123" keeps the message, and deleting back to "12" (2 < 3) clears it.
        const bool takenOut = text.isEmpty() || text.size() < editedLength_;
        editedLength_ = text.size();
        if (refusal_.isEmpty() || !takenOut) return;
        refusal_.clear();
        showMessage();
    });
}

QString AppTextField::text() const {
    return field_->text();
}

void AppTextField::setText(const QString &text) {
    // A text set in code is not a person's key: the filter's check of it refuses nothing.
    settingText_ = true;
    field_->setText(text);
    settingText_ = false;
    refusal_.clear();
    editedLength_ = text.size();
    // Needed even though the field signals changes: that handler skips a non-empty text when there
    // is no maximum, and Qt sends no signal when the text is the same.
    showMessage();
}

void AppTextField::setLabel(const QString &label) {
    label_->setText(label);
    label_->setVisible(!label.isEmpty());
}

void AppTextField::setInputFilter(QValidator *filter) {
    // The filter must not be null. A plain QValidator works too, but its refusals show no message,
    // as only an InputFilter can give a reason.
    filter->setParent(field_);
    field_->setValidator(filter);
    if (auto *reasoned = qobject_cast<InputFilter *>(filter)) {
        connect(field_, &QLineEdit::inputRejected, this, [this, reasoned] {
            if (settingText_) return;
            refusal_ = reasoned->refusal(reasoned->lastRefused());
            // Later edits are measured against what the refusal left on screen.
            editedLength_ = field_->text().size();
            showMessage();
        });
    }
}

void AppTextField::setMaximum(double maximum, const QString &message) {
    maximum_ = maximum;
    maximumMessage_ = message;
    showMessage();
}

QString AppTextField::inputProblem() const {
    if (!refusal_.isEmpty()) return refusal_;
    if (maximum_) {
        bool ok = false;
        const double value = field_->text().trimmed().toDouble(&ok);
        // Text that is empty or no number leaves `ok` false and is no problem here. The limit
        // itself is allowed: with a maximum of 100, "100" passes and "100.5" does not.
        if (ok && value > *maximum_) return maximumMessage_;
    }
    return {};
}

void AppTextField::showMessage() {
    QString message = inputProblem();
    if (message.isEmpty()) message = validatorMessage_;
    // Spares the field a restyle on every key. isHidden() is used because isVisible() is also
    // false while the window has yet to be shown.
    if (message == error_->text() && error_->isHidden() == message.isEmpty()) return;
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
    field_->setProperty("error", !message.isEmpty());
    // The theme's rule for "error" is only looked up again on a repolish.
    repolish(field_);
}

bool AppTextField::holdsGoodInput() {
    showMessage();
    return inputProblem().isEmpty();
}

void AppTextField::setObscured(bool obscured) {
    field_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

void AppTextField::setReadOnly(bool readOnly) {
    field_->setReadOnly(readOnly);
}

void AppTextField::setPrefixIcon(const QIcon &icon) {
    field_->addAction(icon, QLineEdit::LeadingPosition);
}

void AppTextField::setSuffix(QWidget *suffix) {
    auto *row = new QHBoxLayout(field_);
    row->setContentsMargins(0, 0, 12, 0);
    row->addStretch(1);
    row->addWidget(suffix);
    // Polished first, so that the size hint counts the theme's font and padding. A suffix 30
    // pixels wide then keeps the last 38 pixels free of typed text.
    suffix->ensurePolished();
    field_->setTextMargins(0, 0, suffix->sizeHint().width() + 8, 0);
}

void AppTextField::setKeyboardType(Qt::InputMethodHints hints) {
    field_->setInputMethodHints(hints);
}

void AppTextField::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first show takes the focus, so coming back to a page does not move it;
    // setAutofocus() must therefore be called before that.
    if (autofocus_ && !shown_) field_->setFocus();
    shown_ = true;
}

bool AppTextField::validate() {
    // The validator runs even when a refusal or the maximum stands; its message is kept and shows
    // once that problem has gone.
    validatorMessage_ = validator_ ? validator_(field_->text()) : QString();
    showMessage();
    return inputProblem().isEmpty() && validatorMessage_.isEmpty();
}

namespace widgets {

bool formInputGood(const QWidget *form) {
    bool good = true;
    // No early exit: each bad field has to show its own message. isVisibleTo() skips fields hidden
    // within the form, yet counts the others even if the form itself is not on screen.
    for (AppTextField *field : form->findChildren<AppTextField *>())
        if (field->isVisibleTo(form) && !field->holdsGoodInput()) good = false;
    return good;
}

}  // namespace widgets

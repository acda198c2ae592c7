#include "core/widgets/app_text_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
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
    connect(field_, &QLineEdit::textChanged, this, &AppTextField::textChanged);
}

QString AppTextField::text() const {
    return field_->text();
}

void AppTextField::setText(const QString &text) {
    field_->setText(text);
}

void AppTextField::setLabel(const QString &label) {
    label_->setText(label);
    label_->setVisible(!label.isEmpty());
}

void AppTextField::setInputFilter(QValidator *filter) {
    filter->setParent(field_);
    field_->setValidator(filter);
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
    suffix->ensurePolished();
    field_->setTextMargins(0, 0, suffix->sizeHint().width() + 8, 0);
}

void AppTextField::setKeyboardType(Qt::InputMethodHints hints) {
    field_->setInputMethodHints(hints);
}

void AppTextField::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (autofocus_ && !shown_) field_->setFocus();
    shown_ = true;
}

bool AppTextField::validate() {
    const QString message = validator_ ? validator_(field_->text()) : QString();
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
    field_->setProperty("error", !message.isEmpty());
    repolish(field_);
    return message.isEmpty();
}

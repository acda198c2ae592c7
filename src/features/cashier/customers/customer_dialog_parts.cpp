#include "features/cashier/customers/customer_dialog_parts.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/capitalised_words.h"
#include "core/widgets/text_style.h"
#include "features/cashier/customers/customer_dialog_model.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::cashier {

QWidget *customerDialogHeader(const QString &mark, const QString &title, const QString &subtitle) {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(styledLabel(mark, AppTypography::headingMedium()), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(title, AppTypography::headingSmall()));
    QLabel *under = styledLabel(subtitle, AppTypography::bodySmall());
    under->setProperty("tone", QStringLiteral("secondary"));
    under->setWordWrap(true);
    texts->addWidget(under);
    row->addLayout(texts, 1);
    return header;
}

AppTextField *mobileField(const QString &objectName) {
    auto *field = new AppTextField(QString(), QStringLiteral("Mobile number *"));
    field->setObjectName(objectName);
    field->field()->setObjectName(objectName + QStringLiteral(".input"));
    field->setKeyboardType(Qt::ImhDialableCharactersOnly);
    return field;
}

AppTextField *nameField(const QString &hint, const QString &objectName) {
    auto *field = new AppTextField(QString(), hint);
    field->setObjectName(objectName);
    QLineEdit *edit = field->field();
    edit->setObjectName(objectName + QStringLiteral(".input"));
    capitaliseWordsAsTyped(edit);
    return field;
}

QLabel *returningLine(const QString &text, const QString &objectName) {
    QLabel *line = styledLabel(QStringLiteral("📍 ") + text, AppTypography::bodySmall());
    line->setObjectName(objectName);
    line->setProperty("tone", QStringLiteral("accent"));
    line->hide();
    return line;
}

QHBoxLayout *cancelConfirmRow(AppButton *cancel, AppButton *confirm) {
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    cancel->setFillWidth();
    confirm->setFillWidth();
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 2);
    return row;
}

void setConfirmAllowed(AppButton *confirm, bool allowed) {
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(confirm->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(confirm);
        confirm->setGraphicsEffect(effect);
    }
    effect->setOpacity(allowed ? 1.0 : 0.4);
}

}  // namespace features::cashier

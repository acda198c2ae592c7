/*
 * Builds the widgets the customer dialogs are put together from and styles them alike. The field,
 * header and line builders return widgets without a parent, which get an owner once the caller
 * adds them to a layout. Object names are passed in, so each dialog can be told apart by its own.
 */
#include "features/cashier/customers/customer_dialog_parts.h"

#include "core/theme/app_colors.h"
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

QWidget *customerDialogHeader(Icon::Name mark, const QString &title, const QString &subtitle) {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Aligned to the top so the mark stays beside the title when the line under it wraps.
    row->addWidget(Icon::label(mark, AppColors::neonGreen(), 26, header), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(title, AppTypography::headingSmall()));
    QLabel *under = styledLabel(subtitle, AppTypography::bodySmall());
    // A dynamic property, which a style sheet can select on to choose the colour.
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
    // This is a hint to on-screen keyboards, not a filter: a hardware keyboard or a paste can
    // still put in other characters.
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

QWidget *returningLine(const QString &text, const QString &objectName) {
    auto *line = new QWidget;
    line->setObjectName(objectName);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(Icon::label(Icon::personPin, AppColors::neonGreen(), 16, line));
    QLabel *words = styledLabel(text, AppTypography::bodySmall(), line);
    words->setProperty("tone", QStringLiteral("accent"));
    row->addWidget(words, 1);
    // Hidden explicitly so it does not appear with the dialog; the dialog shows it once a
    // returning customer is found.
    line->hide();
    return line;
}

QHBoxLayout *cancelConfirmRow(AppButton *cancel, AppButton *confirm) {
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    cancel->setFillWidth();
    confirm->setFillWidth();
    row->addWidget(cancel, 1);
    // The stretch shares what the spacing leaves: of 310 pixels, 10 are the gap, 100 go to cancel
    // and 200 to confirm, as long as both labels fit.
    row->addWidget(confirm, 2);
    return row;
}

void setConfirmAllowed(AppButton *confirm, bool allowed) {
    // Called at each edit, so an opacity effect already there is used again. The first call finds
    // none and creates one. Only the look changes; the button still takes clicks, and its action
    // must check for itself.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(confirm->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(confirm);
        confirm->setGraphicsEffect(effect);
    }
    effect->setOpacity(allowed ? 1.0 : 0.4);
}

}  // namespace features::cashier

/*
 * Builds a styled plain text box whose fixed height follows its font: the line spacing times
 * `lines`, plus 20 pixels of room around the text, so a spacing of 16 and three lines give 68.
 */
#include "features/store/store_fields.h"

#include "core/theme/app_colors.h"

#include <QPlainTextEdit>

namespace features::store {

QPlainTextEdit *multiLineField(const QString &hint, int lines, QWidget *parent) {
    auto *field = new QPlainTextEdit(parent);
    field->setPlaceholderText(hint);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 20);
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: "
                                        "10px; padding: 6px; }")
                             .arg(cssColor(AppColors::surface()), cssColor(AppColors::surfaceBorder())));
    return field;
}

}  // namespace features::store

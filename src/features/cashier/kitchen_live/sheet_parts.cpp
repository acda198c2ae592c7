/*
 * Wraps the shared label and snack bar helpers for the sheets. The plain format is set on the
 * finished styled label, so angle brackets in a note show as typed.
 */
#include "features/cashier/kitchen_live/sheet_parts.h"

#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace features::cashier {

QLabel *plainLabel(const QString &text, const TextStyle &style) {
    QLabel *label = styledLabel(text, style);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void showOnWindow(QWidget *window, const SnackBarMessage &message) {
    showSnackBar(window, message);
}

}  // namespace features::cashier

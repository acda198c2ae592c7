/*
 * Makes styled labels whose text is shown literally, so markup inside a name or note stays visible
 * characters.
 */
#include "features/cashier/order_edit/sheet_parts.h"

#include "core/widgets/text_style.h"

#include <QLabel>

namespace features::cashier {

QLabel *plainLabel(const QString &text, const TextStyle &style) {
    QLabel *label = styledLabel(text, style);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace features::cashier

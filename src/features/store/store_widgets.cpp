/*
 * Styles the shop's text box and card frame with inline style sheets built from the app's colours
 * at the time of the call.
 */
#include "features/store/store_widgets.h"

#include "core/theme/app_colors.h"

#include <QFrame>
#include <QPlainTextEdit>

namespace features::store {

QPlainTextEdit *multiLineField(const QString &hint, int lines, QWidget *parent) {
    auto *field = new QPlainTextEdit(parent);
    field->setPlaceholderText(hint);
    // The 20 pixels hold the padding and border (6 + 1 above and below, 14 in all) and a little
    // slack: with a line spacing of 16, three lines give 68. The height is fixed, so longer text
    // scrolls.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 20);
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: "
                                        "10px; padding: 6px; }")
                             .arg(cssColor(AppColors::surface()), cssColor(AppColors::surfaceBorder())));
    return field;
}

void outlineCard(QFrame *card, const QColor &fill) {
    // The selector below matches this property. QLabel is a QFrame too, so a bare QFrame rule
    // would also draw the border around labels inside the card.
    card->setProperty("storeCard", true);
    card->setStyleSheet(QStringLiteral("QFrame[storeCard=\"true\"] { border: 1px solid %1; border-radius: 12px; "
                                       "background: %2; }")
                            .arg(cssColor(AppColors::surfaceBorder()),
                                 fill.alpha() == 0 ? QStringLiteral("transparent") : cssColor(fill)));
}

}  // namespace features::store

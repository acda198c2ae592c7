/*
 * Edits the label's own style sheet, removing earlier weight rules before adding one, so that
 * repeated calls do not pile up.
 */
#include "core/widgets/bold_label.h"

#include <QLabel>
#include <QRegularExpression>

void setBold(QLabel *label, bool bold) {
    QString sheet = label->styleSheet();
    static const QRegularExpression weight(QStringLiteral("font-weight: \\d+;"));
    sheet.remove(weight);
    label->setStyleSheet(sheet + (bold ? QStringLiteral("font-weight: 700;") : QString()));
}

/*
 * Builds a styled plain-text label and sets its tone property only when one is given.
 */
#include "core/widgets/toned_label.h"

#include "core/widgets/text_style.h"

#include <QLabel>

QLabel *tonedLabel(const QString &text, const TextStyle &style, const QString &tone) {
    QLabel *label = styledLabel(text, style);
    if (!tone.isEmpty()) label->setProperty("tone", tone);
    return label;
}

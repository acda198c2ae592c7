/*
 * Keeps the whole text in full_ and gives the button only what fits, cutting it again for each new
 * text and each resize.
 */
#include "core/widgets/elided_button.h"

#include <QFontMetrics>
#include <QStyle>

ElidedButton::ElidedButton(QWidget *parent) : QPushButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedButton::setFullText(const QString &text) {
    full_ = text;
    setToolTip(text);
    fit();
}

QSize ElidedButton::minimumSizeHint() const {
    const QSize natural = QPushButton::minimumSizeHint();
    return {iconSize().width() + 24, natural.height()};
}

void ElidedButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    fit();
}

void ElidedButton::fit() {
    // The icon, its gap and the style's padding come off the width first.
    const int room = width() - (icon().isNull() ? 0 : iconSize().width() + 8) - 16;
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(room, 0));
    // Setting an unchanged text would only trigger needless layout work.
    if (shown != text()) setText(shown);
}

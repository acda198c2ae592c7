/*
 * Builds two small widgets for the business screens: a flat push button that runs a callback on
 * click, and a label that shows one glyph at a chosen pixel size.
 */
#include "features/businesses/widgets/text_button.h"

#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QPushButton>

namespace features::businesses {

QPushButton *textButton(const QString &label, std::function<void()> action, QWidget *parent) {
    auto *button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setMinimumSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    // An empty callback is skipped, since calling an empty std::function throws. With the button
    // as context, the connection ends when the button is destroyed.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

QLabel *glyphLabel(const QString &glyph, int pixelSize, QWidget *parent) {
    TextStyle style = AppTypography::bodyLarge();
    style.name = "glyph";
    style.pixelSize = pixelSize;
    QLabel *label = styledLabel(glyph, style, parent);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style.css()));  // no theme rule names this size
    return label;
}

}  // namespace features::businesses

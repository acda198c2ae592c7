#include "features/inventory/widgets/stock_widgets.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"
#include "features/inventory/inventory_constants.h"

#include <QLabel>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace features::inventory {

QToolButton *barIconButton(const QString &name, const QString &glyph, const QString &tip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 22px; font-size: 20px; }"
                                         "QToolButton:hover { background: %1; }")
                              .arg(AppColors::surfaceLight().name()));
    return button;
}

QLabel *categorySquare(const QString &category, int side, const QColor &colour) {
    auto *square = new QLabel(inventoryCategoryIcon(category));
    square->setAlignment(Qt::AlignCenter);
    square->setFixedSize(side, side);
    QColor tint = colour;
    tint.setAlphaF(0.14f);
    square->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-size: %3px;")
                              .arg(tint.name(QColor::HexArgb), colour.name())
                              .arg(side / 2));
    return square;
}

QLabel *sheetTitle(const QString &text, const QColor &colour) {
    QLabel *title = styledLabel(text, AppTypography::headingSmall());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    title->setWordWrap(true);
    return title;
}

QValidator *quantityFilter(QWidget *parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), parent);
}

QColor useColour() {
    return QColor::fromRgba(0xFFF57C00);
}

}  // namespace features::inventory

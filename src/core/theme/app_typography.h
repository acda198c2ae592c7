#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// One style of the type scale. Sizes are logical pixels.
struct TextStyle {
    const char *name;  // the getter's name, also the style sheet's "textStyle" value
    QString family;
    int weight;  // 100..900
    double pixelSize;
    double letterSpacing = 0;           // logical pixels
    std::optional<QColor> color;        // none: the colour of where it is used

    QFont font() const;
    // "font: 700 20px \"JetBrains Mono\"; color: ...;" for a style sheet rule.
    QString css() const;
};

// The type scale: Outfit for text, JetBrains Mono for money and bill numbers; text the faces
// lack (Arabic) falls back to a face that has it.
struct AppTypography {
    static const QString &textFamily();   // "Outfit"
    static const QString &moneyFamily();  // "JetBrains Mono"
    static const QString &interFamily();  // "Inter" (the UPI view's texts)
    // The face that draws what the text faces lack (Arabic names).
    static const QString &fallbackFamily();

    static const TextStyle &headingLarge();
    static const TextStyle &headingMedium();
    static const TextStyle &headingSmall();
    static const TextStyle &bodyLarge();
    static const TextStyle &bodyMedium();
    static const TextStyle &bodySmall();
    static const TextStyle &label();
    static const TextStyle &button();
    static const TextStyle &priceLarge();
    static const TextStyle &priceMedium();
    static const TextStyle &priceSmall();
    static const TextStyle &billNumber();

    // Every style, in the order above.
    static const TextStyle *const *all(int *count);
};

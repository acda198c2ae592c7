#pragma once

// The bill panel's few fixed looks: tinted boxes, chip buttons, money text and its messages.

#include "core/widgets/snack_bar_message.h"

#include <QColor>
#include <QString>

#include <cstdint>

class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace features::cashier::panel_style {

inline QColor orange() {
    return QColor::fromRgb(0xEA580C);
}
inline QColor blue() {
    return QColor::fromRgb(0x3B82F6);
}
inline QColor amber() {
    return QColor::fromRgb(0xB45309);
}
inline QColor green() {
    return QColor::fromRgb(0x16A34A);
}
inline QColor teal() {
    return QColor::fromRgb(0x0F766E);
}
inline QColor whatsApp() {
    return QColor::fromRgb(0x25D366);
}

// "rgba(r,g,b,a)" of the colour at `alpha` (0..1), for style sheets.
QString rgba(const QColor &colour, double alpha);
// Deletes every item of `layout` (and its widget).
void clearLayout(QLayout *layout);

// A box with the colour's tint (alpha 0..1) and a thin border in the colour.
void tintBox(QFrame *frame, const QColor &colour, double tint = 0.10, int radius = 10);
// A pill-shaped chip button: tinted with a 1.5 border and bold in `colour` when selected, else
// neutral with a grey border and label.
void chipLook(QPushButton *button, const QColor &colour, bool selected);
// A text in a colour (plain text).
QLabel *colouredLabel(const QString &text, const QColor &colour, bool bold, QWidget *parent = nullptr);
// The money text of the current region.
QString money(double amount);

// A snack bar over the window of `from`, only while `from` is shown.
void showMessage(QWidget *from, const QString &text, int64_t durationMs = 4'000,
                 SnackBarMessage::Tone tone = SnackBarMessage::Tone::normal);

}  // namespace features::cashier::panel_style

#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;
struct TextStyle;

// A label in a style of the type scale (through the style sheet's "textStyle" property; the
// letter spacing, which style sheets cannot give, through the label's font). Outside text is
// shown as plain text.
void applyTextStyle(QLabel *label, const TextStyle &style);
QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
// A divider line in the theme's divider colour, 1 pixel thick.
QFrame *dividerLine(QWidget *parent = nullptr, bool vertical = false);

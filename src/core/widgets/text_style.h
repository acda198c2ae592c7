#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QFont>
#include <QString>

struct TextStyle;

// A label in a style of the type scale (through the style sheet's "textStyle" property; the
// letter spacing, which style sheets cannot give, through the label's font). Outside text is
// shown as plain text.
void applyTextStyle(QLabel *label, const TextStyle &style);
QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
// A field's or a section's caption: the label style in the secondary tone.
QLabel *captionLabel(const QString &text, QWidget *parent = nullptr);
// A styled label that wraps onto lines, in a tone of the theme ("secondary", "muted", ...) when given.
QLabel *wrappedLabel(const QString &text, const TextStyle &style, const QString &tone = {});
// Draws the label's plain text in `colour`, as a style sheet of its own saying "color" would,
// without one: a widget's own style sheet makes its look be worked out anew for it alone and
// again each time it moves into another parent, which costs a screen of such labels most of its
// building time. The theme's rules colour the label's window text and its foreground role, so
// the colour is kept in a role they leave alone and put back when a polish resets it.
void setTextColour(QLabel *label, const QColor &colour);
// Applies the style sheet again after a property it selects on changed; a widget not yet
// polished gets its look when first shown anyway, so nothing is done for it.
void repolish(QWidget *widget);
// A divider line in the theme's divider colour, 1 pixel thick.
QFrame *dividerLine(QWidget *parent = nullptr, bool vertical = false);

// `text` cut to at most two lines of `width` (one when `lines` is 1), the last ending in an
// ellipsis when it is cut; the lines are joined by a line break.
QString elidedLines(const QString &text, const QFont &font, int width, int lines);

#pragma once

// A text after an icon of the icon set, the icon level with the text's first line and the text
// wrapping beside it: the headings, notes and locked lines that once led with an emoji.

#include "core/theme/icon.h"
#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QWidget>

struct TextStyle;

class IconHeading : public QWidget {
    Q_OBJECT
public:
    IconHeading(Icon::Name icon, const QColor &colour, const QString &text, const TextStyle &style,
                QWidget *parent = nullptr);
    // The text's label, for its object name, tone or a new text.
    QLabel *label() const { return text_; }

private:
    QLabel *text_;
};

#pragma once

// A line of text after an icon of the icon set, as the desk's and the rider's cards show an
// address, a phone or a time. The icon and its colour can change with the text.

#include "core/theme/icon.h"
#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QWidget>

struct TextStyle;

namespace features::delivery {

class IconLine : public QWidget {
    Q_OBJECT
public:
    IconLine(Icon::Name icon, const TextStyle &style, QWidget *parent = nullptr);
    void setIcon(Icon::Name icon, const QColor &colour);
    void setText(const QString &text);
    // The text's label (plain text unless the caller says otherwise).
    QLabel *label() const { return text_; }

private:
    QLabel *icon_;
    QLabel *text_;
    int iconPx_;
};

}  // namespace features::delivery

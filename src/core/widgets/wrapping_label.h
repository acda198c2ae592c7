#pragma once

#include "core/widgets/measured_label.h"

#include <vector>

// A label whose plain text wraps onto lines, as QLabel with word wrap. Layouts ask a wrapping
// label its height for a width many times over while a screen is first laid out, and QLabel
// lays the whole text out again for each; this one keeps the heights already worked out for the
// text, font and margins it has.
class WrappingLabel : public MeasuredLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString &text = {}, QWidget *parent = nullptr);
    int heightForWidth(int width) const override;

private:
    struct Height {
        int width;
        int height;
    };
    // What the heights depend on besides the width; when it changes they are worked out afresh.
    struct Inputs {
        QString text;
        QFont font;
        QMargins margins;
        QSize least;
        int margin = 0, indent = 0, frame = 0;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Inputs &) const = default;
    };
    Inputs inputs() const;

    mutable Inputs keptFor_;
    mutable std::vector<Height> heights_;
};

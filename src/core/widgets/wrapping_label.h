#pragma once

#include "core/widgets/measured_label.h"

#include <QHash>

#include <vector>

// A label whose plain text wraps onto lines, as QLabel with word wrap. Layouts ask a wrapping
// label its height for a width many times over while a screen is first laid out, and QLabel
// lays the whole text out again for each; this one keeps the heights already worked out for the
// text, font and margins it has, and shares them with the labels like it (a screen made again
// measures the same texts over).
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
        int interaction = 0;
        bool operator==(const Inputs &) const = default;
    };
    // A height worked out by any label: its inputs and the width asked (none: the label's
    // natural height, which its widest width bounds).
    struct SharedHeight {
        Inputs inputs;
        int width = 0;
        int widest = 0;
        bool operator==(const SharedHeight &) const = default;
        friend size_t qHash(const SharedHeight &key, size_t seed = 0) {
            return qHashMulti(seed, key.inputs.text, key.inputs.font, key.width, key.widest, key.inputs.least.width(),
                              key.inputs.margin, key.inputs.indent, key.inputs.frame, int(key.inputs.alignment));
        }
    };
    Inputs inputs() const;
    int sharedHeightForWidth(int width) const;

    mutable Inputs keptFor_;
    mutable std::vector<Height> heights_;
};

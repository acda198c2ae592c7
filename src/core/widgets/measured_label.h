#pragma once

#include "core/widgets/style_sheet_names.h"

#include <QLabel>

#include <utility>

// A label of plain text whose size hints are worked out once for all such labels with the same
// text, font, margins and bounds. QLabel lays its whole text out for them each time a label is
// made, and a screen made again (the dashboard each time it opens) measures the same labels
// over: the texts shaped for it cost a screen's first frame a good part of its time.
class MeasuredLabel : public QLabel {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    explicit MeasuredLabel(const QString &text = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // QLabel's size hint and least size hint, or the ones kept for a label like this one.
    std::pair<QSize, QSize> hints() const;
};

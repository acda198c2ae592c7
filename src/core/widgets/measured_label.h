#pragma once

#include <QLabel>
#include <QVariant>

#include <utility>

// A label of plain text whose size hints are worked out once for all such labels with the same
// text, font, margins and bounds. QLabel lays its whole text out for them each time a label is
// made, and a screen made again (the dashboard each time it opens) measures the same labels
// over: the texts shaped for it cost a screen's first frame a good part of its time.
class MeasuredLabel : public QLabel {
    Q_OBJECT
    // QWidget's own, named again so that it is found at this class's level: a style sheet reads it,
    // by name, of a widget and of each of its parents whenever it works a widget's rules out.
    Q_PROPERTY(QString styleSheet READ styleSheet WRITE setStyleSheet)
    // So too the names the style sheet asks a label for each time it works the label's rules out,
    // failing on every class up to QObject when the label has none of them: the theme's
    // selectors and the notes the style sheet keeps on the label. Unset, each reads as nothing,
    // as a name the label does not have.
    Q_PROPERTY(QVariant page MEMBER page_)
    Q_PROPERTY(QVariant divider MEMBER divider_)
    Q_PROPERTY(QVariant tone MEMBER tone_)
    Q_PROPERTY(QVariant textStyle MEMBER textStyle_)
    Q_PROPERTY(QVariant _q_stylesheet_minw MEMBER leastWidth_)
    Q_PROPERTY(QVariant _q_stylesheet_minh MEMBER leastHeight_)
    Q_PROPERTY(QVariant _q_stylesheet_maxw MEMBER mostWidth_)
    Q_PROPERTY(QVariant _q_stylesheet_maxh MEMBER mostHeight_)
    Q_PROPERTY(QVariant _q_styleSheetWidgetFont MEMBER ownFont_)
public:
    explicit MeasuredLabel(const QString &text = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QVariant page_, divider_, tone_, textStyle_;
    QVariant leastWidth_, leastHeight_, mostWidth_, mostHeight_, ownFont_;
    // QLabel's size hint and least size hint, or the ones kept for a label like this one.
    std::pair<QSize, QSize> hints() const;
};

#pragma once

// The kitchen display's dark look, shared by its tickets, columns and views: the board stays
// readable from across a hot kitchen whatever the till's palette.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QWidget>

#include <functional>

class QLabel;
class QFrame;

namespace features::kitchen {

QColor kitchenBackground();
QColor kitchenCard();
QColor kitchenDim();
QString kitchenCss(const QColor &colour);  // "rgba(r,g,b,a)"
QFont kitchenMonoFont(int pointSize);
// A plain-text label in the kitchen's text colour (or `colour`).
// `elides`: one line cut with an ellipsis where it does not fit (the whole text stays its text).
QLabel *kitchenLabel(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour = Qt::white,
                     bool elides = false);
QFrame *kitchenDivider(QWidget *parent);
// Sets the style sheet only when it differs: a new sheet re-polishes the widget, which a
// once-a-second refresh of 150 tickets cannot afford.
void setStyleIfChanged(QWidget *widget, const QString &styleSheet);

// Runs `onTap` on a left click of the watched widget.
class TapFilter : public QObject {
public:
    TapFilter(QObject *parent, std::function<void()> onTap) : QObject(parent), onTap_(std::move(onTap)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> onTap_;
};

// A thin bar filled from the left to `fraction`.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    ProgressLine(double fraction, const QColor &colour, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double fraction_;
    QColor colour_;
};

// The elapsed-time pill, painted by hand: the tick changes its text and colours every second on
// every ticket, so it must neither re-polish a style sheet nor change its size.
class ElapsedPill : public QWidget {
    Q_OBJECT
public:
    explicit ElapsedPill(QWidget *parent);
    void setLook(const QString &text, const QColor &background, const QColor &border, const QColor &textColour);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    QColor background_, border_, textColour_;
};

}  // namespace features::kitchen

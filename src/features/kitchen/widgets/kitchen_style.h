#pragma once

// The kitchen display's dark look, shared by its tickets, columns and views: the board stays
// readable from across a hot kitchen whatever the till's palette.

#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QWidget>

#include <functional>

class BottomSheet;
struct SheetOptions;

namespace features::kitchen {

QColor kitchenBackground();
// Fills `widget`'s own background with the kitchen's dark colour.
void fillKitchenBackground(QWidget *widget);
QColor kitchenCard();
QColor kitchenDim();
QString kitchenCss(const QColor &colour);  // "rgba(r,g,b,a)"
// `colour` at `opacity` (0 to 1), as a style sheet colour: the kitchen's tints and faint borders.
QString kitchenTint(const QColor &colour, double opacity);
QFont kitchenMonoFont(int pointSize);
// A plain-text label in the kitchen's text colour (or `colour`).
// `elides`: one line cut with an ellipsis where it does not fit (the whole text stays its text).
QLabel *kitchenLabel(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour = AppColors::kitchenText(),
                     bool elides = false);
// The label's own size and weight as a style sheet fragment, for a caller that restyles it: the
// theme's sheet gives every widget the body font, which a style sheet without these would show.
QString kitchenFontCss(const QWidget *label);
// The monospaced digits' style sheet fragment at `pixelSize`, bold.
QString kitchenMonoCss(int pixelSize);
QFrame *kitchenDivider(QWidget *parent);
// A finger-sized square tool button named `name`, whose tip is also what a screen reader says.
QToolButton *kitchenToolButton(const QString &name, const QString &tip, QWidget *parent);
// An icon of the icon set beside a kitchen label, in one colour: "RUSH ORDER", "DINING ONLY", ...
// The text label is the widget's child named "text".
QWidget *kitchenIconText(Icon::Name icon, const QString &text, int pixelSize, bool bold, QWidget *parent,
                         const QColor &colour = AppColors::kitchenText(), bool wraps = false);
// A banner across the ticket: icons and text centred on `background` (a style sheet colour).
QFrame *kitchenBanner(const QList<Icon::Name> &icons, const QString &text, const QString &background,
                      const QColor &textColour, QWidget *parent, bool trailingIcon = false);
// A bottom sheet drawn on the kitchen's dark palette, handle and rounded top included.
BottomSheet *openKitchenSheet(QWidget *from, QWidget *content, const SheetOptions &options);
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

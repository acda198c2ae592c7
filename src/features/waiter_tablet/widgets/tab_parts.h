#pragma once

// The pieces the waiter tablet's screens and tabs share: the surface or the decorative layers
// behind them, the card grid and the empty state.

#include "core/theme/icon.h"
#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
struct TextStyle;

namespace features::waiter_tablet {

// Fills `screen`'s own background with the surface colour.
void fillSurface(QWidget *screen);
// BgOrbs and GridPattern behind everything of `tab`.
void addBackdrop(QWidget *tab);
// Stretches the backdrop over the tab again (call from resizeEvent).
void fitBackdrop(QWidget *tab);
// A white card with the surface's border and round corners, named `objectName` (its style sheet
// selects it by that name).
QFrame *whiteCard(const QString &objectName, QWidget *parent = nullptr);
// An icon over a title and a line, centred.
QWidget *emptyState(const QString &objectName, Icon::Name icon, const QString &title, const QString &line,
                    QWidget *parent);
// Makes `scroll` the frameless, see-through list of a tab's cards, its viewport's resizes sent to
// `resizeWatcher`'s event filter (the columns follow the list's own width, which settles after
// the tab's); answers the grid of its see-through canvas.
QGridLayout *cardGrid(QScrollArea *scroll, QObject *resizeWatcher);
// A row of chips added to `page` under a tab's head, the chip at `i` named "<namePrefix>.<i>"; a
// tap hands the chip's index to `onSelected`.
ChipRow *addTabChips(QBoxLayout *page, QWidget *tab, const QStringList &labels, const QString &namePrefix,
                     std::function<void(int index)> onSelected);
// The columns of the order and history cards: three from 1024 wide, two from 640, else one.
int cardColumns(int width);
// Gives a button its icon (white on a filled button; pass the ink of an outlined one).
AppButton *withIcon(AppButton *button, Icon::Name icon, const QColor &ink = Qt::white);
// An icon before a line of text, both in `colour`; the text label (which keeps any object name
// the caller gives) is answered through `textLabel` when asked for.
QWidget *iconLine(Icon::Name icon, const QString &text, const TextStyle &style, const QColor &colour,
                  QWidget *parent = nullptr, QLabel **textLabel = nullptr);

}  // namespace features::waiter_tablet

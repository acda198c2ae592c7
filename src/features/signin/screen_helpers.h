#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

class Navigator;

namespace features::signin {

// The navigator a screen sits in (its nearest ancestor), else the application's.
Navigator *navigatorOf(QWidget *screen);
// A snack bar at the bottom of the screen's window, when the window shows them.
void showSnack(QWidget *screen, const QString &text);
// A column at most `maxWidth` wide, centred in a vertical scroll area that fills `layout`;
// `column` is set to its layout. Returns the column's widget.
QWidget *centredScrollColumn(QWidget *screen, QBoxLayout *layout, int maxWidth, QVBoxLayout *&column);
// The product's web address under the splash.
inline const QString kProductWebAddress = QStringLiteral("www.zerbano.com");

}  // namespace features::signin

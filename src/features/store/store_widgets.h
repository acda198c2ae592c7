#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QString>

namespace features::store {

// A filled text box of `lines` lines with a hint (the buy sheet's address, the maker's
// description).
QPlainTextEdit *multiLineField(const QString &hint, int lines, QWidget *parent);

// A bordered card with rounded corners (the shop's product cards, order tiles and the maker's
// rows); the labels inside keep their own look.
void outlineCard(QFrame *card, const QColor &fill = Qt::transparent);

}  // namespace features::store

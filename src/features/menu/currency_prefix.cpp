#include "features/menu/currency_prefix.h"

#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace features::menu {

void addCurrencyPrefix(QLineEdit *field, const QString &symbol) {
    if (symbol.isEmpty()) return;
    const QFontMetrics metrics(field->font());
    const qreal ratio = field->devicePixelRatioF();
    const QSize size(metrics.horizontalAdvance(symbol) + 2, metrics.height());
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(field->font());
    painter.setPen(field->palette().color(QPalette::PlaceholderText));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, symbol);
    painter.end();
    auto *prefix = new QAction(QIcon(picture), symbol, field);
    field->addAction(prefix, QLineEdit::LeadingPosition);
}

}  // namespace features::menu

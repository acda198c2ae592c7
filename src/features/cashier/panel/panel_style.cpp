#include "features/cashier/panel/panel_style.h"

#include "core/theme/app_colors.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace features::cashier::panel_style {

QString rgba(const QColor &colour, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(alpha, 'f', 2));
}

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
}

void tintBox(QFrame *frame, const QColor &colour, double tint, int radius) {
    if (frame->objectName().isEmpty()) frame->setObjectName(QStringLiteral("tintBox"));
    frame->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:%4px;}")
                             .arg(frame->objectName(), rgba(colour, tint), rgba(colour, 0.45))
                             .arg(radius));
}

void chipLook(QPushButton *button, const QColor &colour, bool selected) {
    const QString css = selected ? QStringLiteral(
                                       "QPushButton{background:%1;border:1.5px solid %2;border-radius:16px;color:%2;"
                                       "font-weight:700;padding:6px 14px;}")
                                       .arg(rgba(colour, 0.20), cssColor(colour))
                                 : QStringLiteral(
                                       "QPushButton{background:%1;border:1px solid %2;border-radius:16px;color:%3;"
                                       "padding:6px 14px;}")
                                       .arg(cssColor(AppColors::surface()), cssColor(AppColors::surfaceBorder()),
                                            cssColor(AppColors::textSecondary()));
    button->setStyleSheet(css);
}

QLabel *colouredLabel(const QString &text, const QColor &colour, bool bold, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("color:%1;%2").arg(cssColor(colour), bold ? QStringLiteral("font-weight:700;") : QString()));
    return label;
}

QString money(double amount) {
    return PriceText::format(amount);
}

void showMessage(QWidget *from, const QString &text, int64_t durationMs, SnackBarMessage::Tone tone) {
    if (!from || !from->isVisible()) return;
    QWidget *window = from->window();
    auto *host = window->findChild<SnackBarHost *>();
    if (!host) host = new SnackBarHost(window);
    SnackBarMessage message;
    message.text = text;
    message.durationMs = durationMs;
    message.tone = tone;
    host->show(message);
}

}  // namespace features::cashier::panel_style

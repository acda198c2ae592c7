#include "features/kitchen/widgets/kitchen_style.h"

#include "core/theme/app_typography.h"
#include "core/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace features::kitchen {

QColor kitchenBackground() {
    return QColor::fromRgba(0xFF0E1318);
}
QColor kitchenCard() {
    return QColor::fromRgba(0xFF18202A);
}
QColor kitchenDim() {
    return QColor::fromRgba(0xFF8B95A3);
}

QString kitchenCss(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

QFont kitchenMonoFont(int pixelSize) {
    QFont font(AppTypography::moneyFamily());
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QLabel *kitchenLabel(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour,
                     bool elides) {
    QLabel *label = elides ? new ElidedLabel(text, parent) : new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // order documents carry outside text
    QFont font(AppTypography::textFamily());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(kitchenCss(colour)));
    return label;
}

QFrame *kitchenDivider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:rgba(255,255,255,0.08);border:none;"));
    return line;
}

void setStyleIfChanged(QWidget *widget, const QString &styleSheet) {
    if (widget->styleSheet() != styleSheet) widget->setStyleSheet(styleSheet);
}

bool TapFilter::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        onTap_();
        return true;
    }
    return false;
}

ProgressLine::ProgressLine(double fraction, const QColor &colour, QWidget *parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), colour_(colour) {
    setFixedHeight(4);
}

void ProgressLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 20));
    p.drawRoundedRect(rect(), 2, 2);
    p.setBrush(colour_);
    p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 2, 2);
}

ElapsedPill::ElapsedPill(QWidget *parent) : QWidget(parent) {
    setFont(kitchenMonoFont(13));
    setFixedSize(sizeHint());
}

QSize ElapsedPill::sizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(QStringLiteral("🕒 000:00")) + 16, 26};
}

void ElapsedPill::setLook(const QString &text, const QColor &background, const QColor &border,
                          const QColor &textColour) {
    if (text == text_ && background == background_ && border == border_ && textColour == textColour_) return;
    text_ = text;
    background_ = background;
    border_ = border;
    textColour_ = textColour;
    update();
}

void ElapsedPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(background_);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.setPen(textColour_);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace features::kitchen

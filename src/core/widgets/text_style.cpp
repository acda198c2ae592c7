#include "core/widgets/text_style.h"

#include "core/theme/app_typography.h"

#include <QFrame>
#include <QLabel>
#include <QFontMetrics>
#include <QStyle>
#include <QTextLayout>

void applyTextStyle(QLabel *label, const TextStyle &style) {
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    label->setProperty("textStyle", QString::fromLatin1(style.name));
}

QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent) {
    auto *label = new QLabel(parent);
    applyTextStyle(label, style);
    label->setText(text);
    return label;
}

QLabel *wrappedLabel(const QString &text, const TextStyle &style, const QString &tone) {
    QLabel *label = styledLabel(text, style);
    label->setWordWrap(true);
    if (!tone.isEmpty()) label->setProperty("tone", tone);
    return label;
}

void repolish(QWidget *widget) {
    if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QFrame *dividerLine(QWidget *parent, bool vertical) {
    auto *line = new QFrame(parent);
    line->setProperty("divider", vertical ? QStringLiteral("vertical") : QStringLiteral("true"));
    return line;
}

QString elidedLines(const QString &text, const QFont &font, int width, int lines) {
    const QFontMetrics fm(font);
    if (lines <= 1 || fm.horizontalAdvance(text) <= width) return fm.elidedText(text, Qt::ElideRight, width);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    const int cut = first.textLength();
    return text.left(cut).trimmed() + QLatin1Char('\n') + fm.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width);
}

#include "core/widgets/text_style.h"

#include "core/theme/app_typography.h"

#include <QFrame>
#include <QLabel>
#include <QStyle>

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

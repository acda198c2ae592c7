#include "core/widgets/elided_label.h"

#include <QFontMetrics>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The layout check's mark for a label that cuts its text on purpose.
    setProperty("elides", true);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text) {
    full_ = text;
    setToolTip(text);
    fit();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::fit() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(contentsRect().width(), 0));
    if (shown != text()) setText(shown);
}

/*
 * Wraps, measures, cuts and paints a piece of ticket text with Qt's text layout. The layout step
 * has to run first: it sets the width and height, and until then there are no lines and painting
 * does nothing. Measuring uses the canvas's measuring device, so the sizes suit the surface that
 * is painted later.
 */
#include "core/printer/text_painter.h"

#include "core/printer/raster_canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace {

const QString kCutMark = QStringLiteral("..");

}  // namespace

TextPainter::TextPainter(const QString &text, bool bold, double size, std::optional<int> maxLines, bool rightToLeft)
    : text_(text), font_(fontFor(bold, size)), maxLines_(maxLines), rtl_(rightToLeft) {
    // The text engine breaks lines only at the line separator, not at "\n".
    text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

TextPainter::TextPainter(TextPainter &&) noexcept = default;
TextPainter &TextPainter::operator=(TextPainter &&) noexcept = default;
TextPainter::~TextPainter() = default;

QFont TextPainter::fontFor(bool bold, double size) {
    // One pinned family so tickets look the same on every till; DejaVu covers Arabic too.
    QFont f(QStringLiteral("DejaVu Sans"));
    // Qt accepts only point sizes above zero, hence the lower bound.
    f.setPointSizeF(std::max(size, 0.1));  // canvases are 72 dpi: one point is one dot
    f.setWeight(bold ? QFont::Black : QFont::Medium);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

void TextPainter::build(const QString &text, double maxWidth, bool limitLines) {
    layout_ = std::make_unique<QTextLayout>(text, font_, RasterCanvas::measuringDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
    // Lines are placed from the left even for right-to-left text; the loop at the end of this
    // method shifts them.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    double y = 0;
    width_ = 0;
    int lines = 0;
    while (true) {
        // Stopping here leaves the remaining text without a line, which layout() notices by
        // comparing the last line's end with the text's size.
        if (limitLines && maxLines_ && lines >= *maxLines_) break;
        QTextLine line = layout_->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(maxWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width_ = std::max(width_, std::min(line.naturalTextWidth(), maxWidth));
        ++lines;
    }
    layout_->endLayout();
    height_ = y;
    // Runs after all lines are made, as the widest one must be known: with a width of 200, a line
    // of 150 moves to x = 50 and the right edges meet.
    if (rtl_) {
        for (int i = 0; i < layout_->lineCount(); ++i) {
            QTextLine line = layout_->lineAt(i);
            line.setPosition(QPointF(width_ - std::min(line.naturalTextWidth(), maxWidth), line.position().y()));
        }
    }
}

TextPainter &TextPainter::layout(double maxWidth) {
    maxWidth = std::max(maxWidth, 0.0);
    build(text_, maxWidth, true);
    if (!maxLines_ || layout_->lineCount() == 0) return *this;
    const QTextLine last = layout_->lineAt(layout_->lineCount() - 1);
    const int start = last.textStart();
    // A last line that starts at 10 and holds 12 characters ends at 22; a text of 30 is therefore
    // cut, one of 22 is done.
    if (start + last.textLength() >= text_.size()) return *this;
    // Cut: the longest head of the rest that fits on the last line with the mark.
    const QFontMetricsF metrics(font_, RasterCanvas::measuringDevice());
    const QString rest = text_.mid(start);
    // Binary search in which lo is a length known to fit, or 0. Rounding mid up is what ends it:
    // with lo 4 and hi 5, rounding down would try 4 forever. If nothing fits, the mark stands
    // alone.
    int lo = 0, hi = int(rest.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (metrics.horizontalAdvance(rest.left(mid).trimmed() + kCutMark) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    // The head is trimmed just as it was when measured, so the mark follows the last letter
    // directly.
    build(text_.left(start) + rest.left(lo).trimmed() + kCutMark, maxWidth, true);
    return *this;
}

// After a cut this is the shortened text with its mark, not the text passed in.
QString TextPainter::shownText() const {
    return layout_ ? layout_->text() : text_;
}

int TextPainter::lineCount() const {
    return layout_ ? layout_->lineCount() : 0;
}

void TextPainter::paint(QPainter &painter, QPointF topLeft) const {
    if (!layout_) return;
    painter.save();
    painter.setPen(white_ ? Qt::white : Qt::black);
    layout_->draw(&painter, topLeft);
    if (struck_) {
        for (int i = 0; i < layout_->lineCount(); ++i) {
            const QTextLine line = layout_->lineAt(i);
            const double mid = topLeft.y() + line.y() + line.height() / 2;
            painter.fillRect(QRectF(topLeft.x() + line.x(), mid - 1.5, line.naturalTextWidth(), 3.0), Qt::black);
        }
    }
    painter.restore();
}

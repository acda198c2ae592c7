#include "core/pdf/tall_page.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>
#include <stdexcept>

namespace pdf {

double pageHeightPoints(double layoutWidth, double layoutHeight) {
    return layoutHeight * kA4WidthPoints / layoutWidth;
}

QFont pdfFont(double size, int weight) {
    QFont font;
    // No ligatures or contextual forms ("fi", the colon in "7:07", brackets around digits): their
    // glyphs lose their characters in the PDF's text layer, so a searched or copied word breaks.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                      QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Naskh Arabic")});
    // The writer runs at 72 dots per inch, so a point is one unit before the page's scale.
    font.setPointSizeF(std::max(size, 0.5));
    font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

namespace {

// A device of 72 dots per inch, as the writer, for measuring before a page exists.
QPaintDevice &measuringDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

}  // namespace

double textHeight(const QString &text, double size, int weight, double width) {
    const QFontMetricsF metrics(pdfFont(size, weight), &measuringDevice());
    if (width <= 0) return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
        .height();
}

TallPage::TallPage(double layoutWidth, double layoutHeight, const QString &title)
    : width_(layoutWidth), height_(std::max(layoutHeight, 1.0)), buffer_(&bytes_) {
    if (!(layoutWidth > 0)) throw std::runtime_error("a PDF page needs a width");
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    // The writer keeps whole points, so it gets the page rounded up and finish() writes the exact box.
    const double heightPoints = pageHeightPoints(width_, height_);
    writer_->setPageSize(QPageSize(QSizeF(std::ceil(kA4WidthPoints), std::ceil(heightPoints)), QPageSize::Point,
                                   QString(), QPageSize::ExactMatch));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer_->setResolution(72);
    writer_->setCreator(QStringLiteral("Zerbano POS"));
    if (!title.isEmpty()) writer_->setTitle(title);
    if (!painter_.begin(writer_.get())) throw std::runtime_error("could not start the PDF");
    painter_.setRenderHint(QPainter::Antialiasing);
    const double scale = kA4WidthPoints / width_;
    painter_.scale(scale, scale);
}

TallPage::~TallPage() {
    if (painter_.isActive()) painter_.end();
}

void TallPage::fill(const QColor &colour) {
    painter_.fillRect(QRectF(0, 0, width_, height_), colour);
}

void TallPage::bar(double x0, double x1, double y, double height, const QColor &colour) {
    painter_.fillRect(QRectF(x0, y, x1 - x0, height), colour);
}

void TallPage::rect(const QRectF &box, const QColor &fillColour, const QColor &border, double radius) {
    painter_.save();
    painter_.setBrush(fillColour);
    painter_.setPen(border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(border, 1));
    if (radius > 0)
        painter_.drawRoundedRect(box, radius, radius);
    else
        painter_.drawRect(box);
    painter_.restore();
}

double TallPage::textWidth(const QString &text, double size, int weight) const {
    return QFontMetricsF(pdfFont(size, weight), writer_.get()).horizontalAdvance(text);
}

double TallPage::text(const QString &text, const TextRun &run) {
    const QFont font = pdfFont(run.size, run.weight);
    const QFontMetricsF metrics(font, writer_.get());
    painter_.setFont(font);
    painter_.setPen(run.colour);
    if (run.width <= 0) {
        const double advance = metrics.horizontalAdvance(text);
        double left = run.x;
        if (run.right) left = run.x - advance;
        if (run.centred) left = run.x - advance / 2;
        painter_.drawText(QPointF(left, run.y + metrics.ascent()), text);
        return metrics.height();
    }
    double left = run.x;
    int align = Qt::AlignLeft;
    if (run.right) {
        left = run.x - run.width;
        align = Qt::AlignRight;
    } else if (run.centred) {
        left = run.x - run.width / 2;
        align = Qt::AlignHCenter;
    }
    const QRectF box(left, run.y, run.width, std::max(height_ - run.y, metrics.height()) + metrics.height());
    QRectF used;
    painter_.drawText(box, align | Qt::AlignTop | Qt::TextWordWrap, text, &used);
    return used.height();
}

QByteArray TallPage::finish() {
    if (finished_) return bytes_;
    finished_ = true;
    const int writerHeight = int(writer_->pageLayout().fullRectPoints().height());
    if (!painter_.end()) throw std::runtime_error("could not finish the PDF");
    writer_.reset();
    buffer_.close();
    return withExactPageBox(bytes_, kA4WidthPoints, pageHeightPoints(width_, height_), writerHeight);
}

namespace {

QByteArray pointText(double value) {
    return QByteArray::number(value, 'f', 6);
}

// The number after `key` at `from`, with the place where its digits end.
std::pair<qint64, qsizetype> numberAfter(const QByteArray &pdf, qsizetype from) {
    qsizetype i = from;
    while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\n' || pdf[i] == '\r')) ++i;
    const qsizetype start = i;
    while (i < pdf.size() && pdf[i] >= '0' && pdf[i] <= '9') ++i;
    bool ok = false;
    const qint64 n = pdf.mid(start, i - start).toLongLong(&ok);
    if (!ok) throw std::runtime_error("unexpected PDF layout");
    return {n, i};
}

}  // namespace

QByteArray withExactPageBox(QByteArray pdf, double widthPoints, double heightPoints, int writerHeight) {
    // Qt draws with y turned over at its whole-point height, so the exact box ends there at the top.
    const QByteArray key = "/MediaBox [";
    const qsizetype at = pdf.indexOf(key);
    if (at < 0 || pdf.indexOf(key, at + 1) >= 0) throw std::runtime_error("unexpected PDF layout: page boxes");
    const qsizetype open = at + key.size();
    const qsizetype close = pdf.indexOf(']', open);
    if (close < 0) throw std::runtime_error("unexpected PDF layout: page box");
    const QByteArray box = "0 " + pointText(writerHeight - heightPoints) + ' ' + pointText(widthPoints) + ' ' +
                           QByteArray::number(writerHeight);
    const qsizetype delta = box.size() - (close - open);
    pdf.replace(open, close - open, box);

    // Every object after the box moves by `delta`: the cross-reference table's offsets follow.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    if (xref < 0) throw std::runtime_error("unexpected PDF layout: no cross-reference table");
    auto [first, afterFirst] = numberAfter(pdf, xref + 6);
    auto [count, afterCount] = numberAfter(pdf, afterFirst);
    (void)first;
    qsizetype entry = pdf.indexOf('\n', afterCount) + 1;
    for (qint64 k = 0; k < count; ++k, entry += 20) {
        if (entry + 20 > pdf.size() || pdf[entry + 17] != 'n') continue;
        const qint64 offset = pdf.mid(entry, 10).toLongLong();
        if (offset > at) pdf.replace(entry, 10, QByteArray::number(offset + delta).rightJustified(10, '0'));
    }
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0) throw std::runtime_error("unexpected PDF layout: no startxref");
    auto [xrefOffset, end] = numberAfter(pdf, start + 9);
    const qsizetype digits = pdf.indexOf(QByteArray::number(xrefOffset), start + 9);
    pdf.replace(digits, end - digits, QByteArray::number(xrefOffset + delta));
    return pdf;
}

}  // namespace pdf

/*
 * Paints a PDF into memory through QPdfWriter, in a layout whose width is scaled to A4 and whose
 * pages are as tall as asked. A TallPage begins its first page on construction, takes drawing
 * calls, may go on with continueOnNewPage() and ends with finish(), after which nothing can be
 * drawn. The writer gets whole-point heights, so pages_ keeps each exact height beside the rounded
 * one, and withExactPageBoxes() patches the finished bytes and moves the file's offsets to match.
 */
#include "core/pdf/tall_page.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>
#include <stdexcept>

namespace pdf {

// Width and height share one scale: a layout 1000 wide and 2000 high becomes twice kA4WidthPoints
// high.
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
    // Qt takes weights from 1 to 1000, so others are pulled into that range.
    font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

namespace {

// A device of 72 dots per inch, as the writer, for measuring before a page exists.
QPaintDevice &measuringDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 2835 dots per metre * 0.0254 is about 72 dots per inch, the writer's resolution, so
        // heights measured here fit the text drawn later.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

}  // namespace

double textHeight(const QString &text, double size, int weight, double width) {
    const QFontMetricsF metrics(pdfFont(size, weight), &measuringDevice());
    // Without a width nothing wraps, and the answer is the height of one line whatever the text.
    if (width <= 0) return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
        .height();
}

TallPage::TallPage(double layoutWidth, double layoutHeight, const QString &title)
    : width_(layoutWidth), height_(std::max(layoutHeight, 1.0)), buffer_(&bytes_) {
    // Written as a negation so that NaN is refused along with zero and negative widths, before
    // anything divides by it.
    if (!(layoutWidth > 0)) throw std::runtime_error("a PDF page needs a width");
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    // Page size, margins and resolution are set before the painter begins, because that starts the
    // first page with them.
    setWriterPage(height_);
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer_->setResolution(72);
    writer_->setCreator(QStringLiteral("Zerbano POS"));
    if (!title.isEmpty()) writer_->setTitle(title);
    if (!painter_.begin(writer_.get())) throw std::runtime_error("could not start the PDF");
    painter_.setRenderHint(QPainter::Antialiasing);
    // At 72 dots per inch a device unit is a point, so this factor lets the drawing calls use
    // layout units. It stays in force on further pages.
    const double scale = kA4WidthPoints / width_;
    painter_.scale(scale, scale);
}

void TallPage::setWriterPage(double layoutHeight) {
    // The writer keeps whole points, so it gets the page rounded up and finish() writes the exact box.
    const double heightPoints = pageHeightPoints(width_, layoutHeight);
    const int writerPoints = int(std::ceil(heightPoints));
    writer_->setPageSize(QPageSize(QSizeF(std::ceil(kA4WidthPoints), writerPoints), QPageSize::Point, QString(),
                                   QPageSize::ExactMatch));
    pages_.push_back({heightPoints, writerPoints});
}

void TallPage::continueOnNewPage(double layoutHeight) {
    height_ = std::max(layoutHeight, 1.0);
    // The new size has to be set before newPage(), which applies it to the page it starts.
    setWriterPage(height_);
    if (!writer_->newPage()) throw std::runtime_error("could not start another PDF page");
}

TallPage::~TallPage() {
    // When finish() was not called, the painter must still let go of the writer before the writer
    // is destroyed.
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
    // A fully transparent border means no outline; otherwise it is one layout unit wide and scales
    // with the page.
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
        // run.y is the top of the text, while drawText at a point expects the baseline, hence the
        // added ascent.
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
    // The box reaches one line past the page's foot and is at least two lines high, so text
    // starting near or below the foot still has room to be laid out.
    const QRectF box(left, run.y, run.width, std::max(height_ - run.y, metrics.height()) + metrics.height());
    QRectF used;
    painter_.drawText(box, align | Qt::AlignTop | Qt::TextWordWrap, text, &used);
    // The height after wrapping, which lets a caller place the next item below it.
    return used.height();
}

QByteArray TallPage::finish() {
    if (finished_) return bytes_;
    finished_ = true;
    // Ending the painter makes the writer put out the rest of the document, trailer included. The
    // buffer can close only after that, and the patching below needs the complete bytes.
    if (!painter_.end()) throw std::runtime_error("could not finish the PDF");
    writer_.reset();
    buffer_.close();
    std::vector<std::pair<double, int>> pages;
    for (const PageSize &p : pages_) pages.emplace_back(p.points, p.writerPoints);
    return withExactPageBoxes(bytes_, kA4WidthPoints, pages);
}

namespace {

QByteArray pointText(double value) {
    // Fixed notation, because PDF numbers have no exponent form.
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
    // With no digits at that place the conversion fails, so an unexpected layout stops here
    // instead of giving a zero offset.
    if (!ok) throw std::runtime_error("unexpected PDF layout");
    return {n, i};
}

}  // namespace

QByteArray withExactPageBox(QByteArray pdf, double widthPoints, double heightPoints, int writerHeight) {
    return withExactPageBoxes(std::move(pdf), widthPoints, {{heightPoints, writerHeight}});
}

QByteArray withExactPageBoxes(QByteArray pdf, double widthPoints, const std::vector<std::pair<double, int>> &pages) {
    const QByteArray key = "/MediaBox [";
    struct Box {
        qsizetype at, open, close;
    };
    std::vector<Box> boxes;
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
        const qsizetype open = at + key.size();
        const qsizetype close = pdf.indexOf(']', open);
        if (close < 0) throw std::runtime_error("unexpected PDF layout: page box");
        boxes.push_back({at, open, close});
    }
    // Boxes and pages are matched by position, so a differing count would give pages the wrong
    // height.
    if (boxes.size() != pages.size()) throw std::runtime_error("unexpected PDF layout: page boxes");

    // Qt draws with y turned over at its whole-point height, so each exact box ends there at the top.
    // From the last box back, so the earlier places hold; each shift moves what stands after it.
    std::vector<std::pair<qsizetype, qsizetype>> shifts;  // (place of the box, growth)
    for (size_t i = boxes.size(); i-- > 0;) {
        const auto &[height, writerHeight] = pages[i];
        // PDF measures y upwards: a page 841.5 points high that was rounded to 842 gets the lower
        // edge 0.500000 and the upper edge 842, which cuts the spare half point off the foot.
        const QByteArray box = "0 " + pointText(writerHeight - height) + ' ' + pointText(widthPoints) + ' ' +
                               QByteArray::number(writerHeight);
        shifts.emplace_back(boxes[i].at, box.size() - (boxes[i].close - boxes[i].open));
        pdf.replace(boxes[i].open, boxes[i].close - boxes[i].open, box);
    }
    // Takes a place in the unpatched bytes and sums the growth of the boxes before it. With boxes
    // at 500 and 900 growing by 12 and 9, offset 700 moves by 12 and offset 1000 by 21.
    const auto shiftOf = [&](qint64 offset) {
        qsizetype delta = 0;
        for (const auto &[at, growth] : shifts)
            if (offset > at) delta += growth;
        return delta;
    };

    // The cross-reference table's offsets follow the objects they point at.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    if (xref < 0) throw std::runtime_error("unexpected PDF layout: no cross-reference table");
    // The 6 skips "\nxref\n"; then come the first object's number and the count of entries.
    auto [first, afterFirst] = numberAfter(pdf, xref + 6);
    auto [count, afterCount] = numberAfter(pdf, afterFirst);
    (void)first;
    qsizetype entry = pdf.indexOf('\n', afterCount) + 1;
    // An entry is 20 bytes: a ten-digit offset, a space, a five-digit generation, a space and at
    // index 17 the letter, "n" for an object in use. Free entries point at no object and are left
    // alone.
    for (qint64 k = 0; k < count; ++k, entry += 20) {
        if (entry + 20 > pdf.size() || pdf[entry + 17] != 'n') continue;
        const qint64 offset = pdf.mid(entry, 10).toLongLong();
        // The new offset is padded to ten digits again, so the table keeps its length and the next
        // entry is still 20 bytes on.
        if (const qsizetype delta = shiftOf(offset))
            pdf.replace(entry, 10, QByteArray::number(offset + delta).rightJustified(10, '0'));
    }
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0) throw std::runtime_error("unexpected PDF layout: no startxref");
    auto [xrefOffset, end] = numberAfter(pdf, start + 9);
    // numberAfter() tells only where the digits end, so their start is searched for. This number
    // is not padded and may gain a digit, as when 9990 grows by 20 to 10010; it is replaced last,
    // and no offset points behind it.
    const qsizetype digits = pdf.indexOf(QByteArray::number(xrefOffset), start + 9);
    pdf.replace(digits, end - digits, QByteArray::number(xrefOffset + shiftOf(xrefOffset)));
    return pdf;
}

}  // namespace pdf

#pragma once

// One PDF page as tall as its content, drawn in the pixels of a fixed-width layout (1240 or
// 1000 wide) and printed A4-wide: real text and vector shapes, no margins. Content taller than
// the readers' page limit goes on further pages of the same width (`continueOnNewPage`).
//
//   pdf::TallPage page(1240, height);          // layout pixels
//   page.fill(Qt::white);
//   page.text("TOTAL", {.x = 48, .y = y, .size = 20, .weight = 800});
//   page.bar(48, 1192, y, 2, colour);
//   QByteArray bytes = page.finish();

#include <QByteArray>
#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <QString>

#include <memory>
#include <vector>

class QPdfWriter;

namespace pdf {

// The width of A4 (210 mm) in points.
inline constexpr double kA4WidthPoints = 595.275590551181;

// The page height in points of a drawing `layoutHeight` high in a layout `layoutWidth` wide.
double pageHeightPoints(double layoutWidth, double layoutHeight);
// The tallest page the PDF readers open (200 inches), in points.
inline constexpr double kMaxPagePoints = 14'400;

// Where and how one text is drawn, in layout pixels.
struct TextRun {
    double x = 0;
    double y = 0;           // the top of the text's first line
    double size = 20;       // the font's pixel size
    int weight = 500;       // 100..900 (500 medium, 800 extra bold)
    QColor colour = QColor(0x16, 0x32, 0x1F);
    double width = 0;       // wraps within this width; 0 keeps one line
    bool right = false;     // x is where the text ends instead of where it starts
    bool centred = false;   // x is the middle of the text
};

class TallPage {
public:
    // Starts the page; throws std::runtime_error when the PDF cannot be started.
    TallPage(double layoutWidth, double layoutHeight, const QString &title = {});
    ~TallPage();
    TallPage(const TallPage &) = delete;
    TallPage &operator=(const TallPage &) = delete;

    double layoutWidth() const { return width_; }
    // The current page's height.
    double layoutHeight() const { return height_; }
    // Ends the current page and starts another of the same width, `layoutHeight` high; drawing
    // goes on from its top (y 0).
    void continueOnNewPage(double layoutHeight);
    int pageCount() const { return int(pages_.size()); }

    // The painter in layout pixels (origin at the top left), for shapes the helpers lack.
    QPainter &painter() { return painter_; }

    void fill(const QColor &colour);
    // A filled rectangle from x0 to x1, `height` high, with its top at y.
    void bar(double x0, double x1, double y, double height, const QColor &colour);
    void rect(const QRectF &box, const QColor &fillColour, const QColor &border = Qt::transparent,
              double radius = 0);
    // Draws the text; returns its height in layout pixels.
    double text(const QString &text, const TextRun &run);
    // The width of the text on one line.
    double textWidth(const QString &text, double size, int weight) const;

    // Ends the page and returns the document's bytes.
    QByteArray finish();

private:
    struct PageSize {
        double points;     // exact height
        int writerPoints;  // the whole points the writer was given
    };
    void setWriterPage(double layoutHeight);

    double width_;
    double height_;
    std::vector<PageSize> pages_;
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    bool finished_ = false;
};

// The font every PDF draws with, at a pixel size and weight of the layout.
QFont pdfFont(double size, int weight);
// The height of the text wrapped within `width` (one line when 0) in layout pixels, for a
// drawing that measures its rows before it knows its page height.
double textHeight(const QString &text, double size, int weight, double width = 0);

// Sets the page box of Qt's one-page output to exactly `widthPoints` × `heightPoints`, anchored at
// the page's top left, and moves the cross-reference offsets to match. `writerHeight` is the whole
// point height the writer was given. Throws std::runtime_error on an unexpected layout.
QByteArray withExactPageBox(QByteArray pdf, double widthPoints, double heightPoints, int writerHeight);
// The same for every page of the output, in page order: (exact height, writer's whole points).
QByteArray withExactPageBoxes(QByteArray pdf, double widthPoints, const std::vector<std::pair<double, int>> &pages);

}  // namespace pdf

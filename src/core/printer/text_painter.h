#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPainter;

// One run of black text for drawn tickets: a font size in dots, weight 900 (bold) or 500,
// left to right or right to left. With a line limit the last line is cut and ends in "..".
class TextPainter {
public:
    TextPainter(const QString &text, bool bold, double size, std::optional<int> maxLines = std::nullopt,
                bool rightToLeft = false);
    TextPainter(TextPainter &&) noexcept;
    TextPainter &operator=(TextPainter &&) noexcept;
    ~TextPainter();

    // One right-to-left line, cut with "..": the painter of Arabic names.
    static TextPainter rtl(const QString &text, bool bold, double size) {
        return TextPainter(text, bold, size, 1, true);
    }

    // A black line 3 dots thick through the middle of every line (removed items).
    TextPainter &struck() {
        struck_ = true;
        return *this;
    }
    // White text, for a black bar.
    TextPainter &white() {
        white_ = true;
        return *this;
    }

    // Wraps at `maxWidth` (an overlong word breaks anywhere); returns *this for chaining.
    TextPainter &layout(double maxWidth);
    // The widest laid-out line, at most the layout width.
    double width() const { return width_; }
    double height() const { return height_; }
    // The text actually laid out (with its ".." when cut).
    QString shownText() const;
    int lineCount() const;

    // Paints with the top left of the laid-out block at `topLeft`; right-to-left lines are
    // right-aligned inside the block.
    void paint(QPainter &painter, QPointF topLeft) const;

    // The font every drawn ticket uses at `size` dots.
    static QFont fontFor(bool bold, double size);

private:
    void build(const QString &text, double maxWidth, bool limitLines);

    QString text_;
    QFont font_;
    std::optional<int> maxLines_;
    bool rtl_;
    bool struck_ = false;
    bool white_ = false;
    std::unique_ptr<QTextLayout> layout_;
    double width_ = 0;
    double height_ = 0;
};

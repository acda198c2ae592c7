/*
 * Paints the card schemes' marks with plain QPainter shapes and text, and builds the tile and the
 * chip around them. The drawing helpers take a left edge and a vertical middle, and those that lay
 * out a mark return the width used, so pieces are chained by adding widths to x. With a null
 * painter the same code only measures, which is how the chip finds its size and the tile aligns
 * its mark to the right. Both widgets repaint from the brand and the selected flag alone; the base
 * class handles the tap.
 */
#include "features/accounts/card_brand_views.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace features::accounts {

namespace {

// Pixel sizes are whole numbers and must be above zero, hence the rounding and the floor of 1: a
// 15 px mark with text at 0.5 asks for 7.5 and gets 8.
QFont wordFont(double pixelSize, int weight = QFont::Black, bool italic = false, double spacing = 0.5) {
    QFont font(AppTypography::textFamily());
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// Draws `text` with its left edge at x, centred on y; returns its width.
double word(QPainter *p, const QString &text, const QFont &font, const QColor &color, double x, double y) {
    // The rectangle is one pixel wider than the measured text to leave room for fractions; the
    // returned width leaves that pixel out, so chained words stay tight.
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    if (p) {
        p->setFont(font);
        p->setPen(color);
        p->drawText(QRectF(x, y - metrics.height() / 2, width + 1, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    text);
    }
    return width;
}

// Here x is the left edge of the disc, not its centre, in keeping with the other helpers.
void disc(QPainter *p, double x, double y, double diameter, const QColor &color) {
    if (!p) return;
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawEllipse(QRectF(x, y - diameter / 2, diameter, diameter));
}

// Two discs overlapping by 0.38 of their diameter, the second slightly see-through so the first
// shows in the overlap. For s = 15 the diameter is 12.9, the second disc starts 8.0 further right
// and the pair is 20.9 wide. Compact stops there; otherwise a gap and the name follow.
double circles(QPainter *p, double s, bool compact, const QColor &first, const QColor &second, const QString &text,
               double textSize, double x, double y) {
    const double d = 0.86 * s;
    disc(p, x, y, d, first);
    QColor over = second;
    over.setAlphaF(0.92);
    disc(p, x + 1.62 * d - d, y, d, over);
    double width = 1.62 * d;
    if (compact) return width;
    width += 0.3 * s;
    return width + word(p, text, wordFont(textSize, QFont::Bold), Qt::white, x + width, y);
}

double cardIcon(QPainter *p, double s, double x, double y) {
    const double w = 0.92 * s;
    if (p) {
        QColor white = Qt::white;
        white.setAlphaF(0.9);
        const QRectF body(x, y - w * 0.35, w, w * 0.7);
        p->setPen(QPen(white, std::max(1.0, w * 0.08)));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(body, w * 0.1, w * 0.1);
        p->fillRect(QRectF(body.left(), body.top() + body.height() * 0.25, body.width(), body.height() * 0.18), white);
    }
    return w;
}

}  // namespace

// Every branch must return the same width with and without a painter, because callers measure
// first and then draw with the same size and `compact`. The ids compared are those of
// allCardBrands; a renamed id there would fall through to the last line. Amex, RuPay, Other and
// the final wordmark look the same whether compact or not.
double paintCardMark(QPainter *p, const CardBrand &brand, double s, bool compact, double x, double y) {
    const QString &id = brand.id;
    if (id == QLatin1String("Mastercard"))
        return circles(p, s, compact, QColor::fromRgba(0xFFEB001B), QColor::fromRgba(0xFFF79E1B),
                       QStringLiteral("mastercard"), 0.5 * s, x, y);
    if (id == QLatin1String("UnionPay")) {
        const QColor colors[] = {QColor::fromRgba(0xFFE21836), QColor::fromRgba(0xFF00447C),
                                 QColor::fromRgba(0xFF00A94F)};
        // Bars 0.28 s wide advance by 0.34 s, so the width includes a gap of 0.06 s after the
        // third bar as well: 1.02 s in all, or 15.3 for s = 15.
        double width = 0;
        for (const QColor &color : colors) {
            if (p) {
                p->setPen(Qt::NoPen);
                p->setBrush(color);
                p->drawRoundedRect(QRectF(x + width, y - 0.43 * s, 0.28 * s, 0.86 * s), 0.06 * s, 0.06 * s);
            }
            width += 0.34 * s;
        }
        if (compact) return width;
        width += 0.28 * s;
        return width +
               word(p, QStringLiteral("UnionPay"), wordFont(0.5 * s, QFont::ExtraBold), Qt::white, x + width, y);
    }
    if (id == QLatin1String("Discover")) {
        const QColor orange = QColor::fromRgba(0xFFFF6000);
        if (compact) {
            disc(p, x, y, 0.8 * s, orange);
            return 0.8 * s;
        }
        // The orange disc takes the place of the O, with a gap of 0.12 s on either side, so the
        // word is drawn in two halves around it.
        const QFont font = wordFont(0.5 * s, QFont::ExtraBold);
        double width = word(p, QStringLiteral("DISC"), font, Qt::white, x, y) + 0.12 * s;
        disc(p, x + width, y, 0.8 * s, orange);
        width += 0.8 * s + 0.12 * s;
        return width + word(p, QStringLiteral("VER"), font, Qt::white, x + width, y);
    }
    if (id == QLatin1String("Diners"))
        return circles(p, s, compact, Qt::white, QColor::fromRgba(0xFF15589E), QStringLiteral("DINERS"), 0.46 * s, x,
                       y);
    if (id == QLatin1String("Amex")) {
        const QFont font = wordFont(0.46 * s);
        const QFontMetricsF metrics(font);
        // The frame adds 0.26 s of padding left and right of the text, which is why the word
        // starts at x + 0.26 s and the box is 0.52 s wider than it.
        const double inner = metrics.horizontalAdvance(QStringLiteral("AMEX"));
        const QRectF box(x, y - metrics.height() / 2 - 0.12 * s, inner + 0.52 * s, metrics.height() + 0.24 * s);
        if (p) {
            p->setPen(QPen(Qt::white, 0.07 * s));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(box, 0.12 * s, 0.12 * s);
        }
        word(p, QStringLiteral("AMEX"), font, Qt::white, x + 0.26 * s, y);
        return box.width();
    }
    if (id == QLatin1String("RuPay")) {
        const QFont font = wordFont(0.66 * s);
        const double ru = word(p, QStringLiteral("Ru"), font, QColor::fromRgba(0xFFF7941D), x, y);
        return ru + word(p, QStringLiteral("Pay"), font, Qt::white, x + ru, y);
    }
    if (id == QLatin1String("Other")) return cardIcon(p, s, x, y);
    // Draws Visa, and also any id not matched above, so the function has a mark to return for
    // every brand.
    return word(p, QStringLiteral("VISA"), wordFont(0.74 * s, QFont::Black, true, 0.09 * s), Qt::white, x, y);
}

namespace {

// The tick's points are offsets from the centre, scaled by k. Inside a circle k is smaller to
// leave room for the ring: 4.29 for a size of 19.5, against 4.55 for a bare tick of 13.
void paintTick(QPainter &p, const QPointF &centre, double size, const QColor &color, bool circled) {
    p.setPen(QPen(color, std::max(1.5, size * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (circled) p.drawEllipse(centre, size / 2 - 1, size / 2 - 1);
    const double k = size * (circled ? 0.22 : 0.35);
    QPainterPath tick;
    tick.moveTo(centre + QPointF(-k, 0));
    tick.lineTo(centre + QPointF(-k * 0.3, k * 0.7));
    tick.lineTo(centre + QPointF(k, -k * 0.6));
    p.drawPath(tick);
}

// The gradient runs corner to corner on the tile and straight from left to right on the chip.
QLinearGradient faceOf(const CardBrand &brand, const QRectF &rect, bool diagonal) {
    QLinearGradient face(rect.topLeft(), diagonal ? rect.bottomRight() : rect.topRight());
    face.setColorAt(0, brand.colors[0]);
    face.setColorAt(1, brand.colors[1]);
    return face;
}

constexpr double kGlow = 6;  // room around the tile for the selected glow

}  // namespace

CardBrandPick::CardBrandPick(CardBrand brand, bool selected, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), brand_(std::move(brand)), selected_(selected), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

// Only changes the look: the action is not run, so an owner may call this from within its own tap
// handling without a loop.
void CardBrandPick::setSelected(bool selected) {
    selected_ = selected;
    update();
}

// Acts on release, and only inside the widget, so dragging off before letting go cancels the tap.
// The selected flag is not touched here; the owner has to call setSelected.
void CardBrandPick::mouseReleaseEvent(QMouseEvent *event) {
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

CardBrandTile::CardBrandTile(CardBrand brand, bool selected, std::function<void()> onTap, double width, QWidget *parent)
    : CardBrandPick(std::move(brand), selected, std::move(onTap), parent) {
    // Reads brand_ because the `brand` parameter has already been moved into the base class.
    setObjectName(QStringLiteral("cardBrandTile.") + brand_.id);
    // `width` is that of the card alone, at a ratio of 150 to 93. The default of 150 gives a card
    // of 150 x 93 in a widget of 162 x 105, the glow's margin being there even when not selected,
    // so selecting does not shift the layout.
    setFixedSize(int(std::ceil(width + 2 * kGlow)), int(std::ceil(width * 93.0 / 150.0 + 2 * kGlow)));
}

void CardBrandTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
    const double pad = 11.25;
    if (selected_) {
        QColor glow = brand_.accent;
        // Four strokes, 8, 6, 4 and 2 px wide, lie on one outline, their alpha rising from 0.07 to
        // 0.175, so the light gathers near the edge. The widest reaches 5 px beyond the card,
        // which fits in the 6 px of kGlow; a wider one would be cut off.
        for (int i = 4; i >= 1; --i) {
            glow.setAlphaF(0.35 / (i + 1));
            p.setPen(QPen(glow, 2 * i));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(card.adjusted(-1, -1, 1, 1), 14, 14);
        }
    }
    p.setPen(Qt::NoPen);
    // Painted after the glow so that it covers the half of the strokes that falls inside the card.
    p.setBrush(faceOf(brand_, card, true));
    p.drawRoundedRect(card, 14, 14);
    QColor border = selected_ ? brand_.accent : QColor(255, 255, 255, 31);
    p.setPen(QPen(border, selected_ ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    const QRectF contact(card.left() + pad, card.top() + pad, 22.5, 17.25);
    QLinearGradient gold(contact.topLeft(), contact.topRight());
    gold.setColorAt(0, QColor::fromRgba(0xFFE3C878));
    gold.setColorAt(1, QColor::fromRgba(0xFFB8912F));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawRoundedRect(contact, 3, 3);
    // 9.75 is half the tick's size, which puts its box exactly `pad` away from the top and right
    // edges.
    if (selected_) paintTick(p, QPointF(card.right() - pad - 9.75, card.top() + pad + 9.75), 19.5, brand_.accent, true);

    const double markSize = 21.75;
    // The lower rows are placed upwards from the bottom edge. In a default tile the card ends at
    // 99, so the mark's middle is at 76.875 and the dots' middle at 53.42.
    const double markY = card.bottom() - pad - markSize / 2;
    QFont dots(AppTypography::textFamily());
    dots.setPixelSize(12);
    dots.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QColor faint = Qt::white;
    faint.setAlphaF(0.55);
    const double dotsY = markY - markSize / 2 - 5.58 - 7;
    word(&p, QStringLiteral("•••• ••••"), dots, faint, card.left() + pad, dotsY);
    // Marks are drawn from their left edge and differ in width, so this one is measured first to
    // make it end at the right padding.
    const double markWidth = paintCardMark(nullptr, brand_, markSize, false, 0, 0);
    paintCardMark(&p, brand_, markSize, false, card.right() - pad - markWidth, markY);
}

namespace {

constexpr double kChipMark = 15;

// Used for both measuring and painting; a different font in either place would make the name miss
// the room kept for it.
QFont chipFont() {
    QFont font(AppTypography::textFamily());
    font.setPixelSize(12);
    font.setWeight(QFont::ExtraBold);
    return font;
}

}  // namespace

CardBrandChip::CardBrandChip(CardBrand brand, bool selected, std::function<void()> onTap, QWidget *parent)
    : CardBrandPick(std::move(brand), selected, std::move(onTap), parent) {
    setObjectName(QStringLiteral("cardBrandChip.") + brand_.id);
    // The base class has already stored the brand, so the size can be worked out here. It is fixed
    // once, which suffices because neither input, the id and the mark, changes later.
    setFixedSize(sizeHint());
}

QSize CardBrandChip::sizeHint() const {
    // The sum follows the steps of paintEvent from left to right: padding, mark, gap, name, gap,
    // tick, padding. Change the two together. For Mastercard the compact mark is 20.9 wide, so
    // everything but the name takes 65.9 px.
    const double mark = paintCardMark(nullptr, brand_, kChipMark, true, 0, 0);
    const double text = QFontMetricsF(chipFont()).horizontalAdvance(brand_.id);
    // The width holds the tick always, so a selection does not move the row.
    return QSize(int(std::ceil(10 + mark + 7 + text + 5 + 13 + 10)), 7 + 18 + 7);
}

void CardBrandChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 px leaves room for the outer half of the 2 px border drawn when selected.
    const QRectF chip = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(faceOf(brand_, chip, false));
    p.drawRoundedRect(chip, 10, 10);
    QColor border = AppColors::surfaceBorder();
    border.setAlphaF(0.5);
    p.setPen(QPen(selected_ ? brand_.accent : border, selected_ ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(chip, 10, 10);
    const double y = chip.center().y();
    double x = chip.left() + 10;
    x += paintCardMark(&p, brand_, kChipMark, true, x, y) + 7;
    x += word(&p, brand_.id, chipFont(), Qt::white, x, y);
    // x now stands at the end of the name; 6.5 is half the 13 px tick, which therefore begins 5 px
    // after the text.
    if (selected_) paintTick(p, QPointF(x + 5 + 6.5, y), 13, brand_.accent, false);
}

}  // namespace features::accounts

/*
 * Draws each card of the menu grid by hand and turns a mouse release on it into a tap on the card
 * or on its bin. The paint method reads the row's ready card data from MenuGridModel and fills in
 * photo area, badges, name, price, icons and border, in that order. Wrapped names, laid-out texts
 * and placeholder pictures come from caches that const methods fill on first use. Their keys hold
 * text and size but not the fonts, so the fonts must stay as the constructor leaves them. Painting
 * and hit testing share binRect and the same shrunken card rect, which keeps the drawn bin and the
 * tapped one together.
 */
#include "features/menu/menu_card_delegate.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/menu/card_photo_cache.h"
#include "features/menu/menu_grid_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace features::menu {

namespace {

constexpr int kRadius = 16;
constexpr int kPad = 10;

// The meal icons are drawn, not typed: their glyphs would come from the colour emoji face,
// whose bitmaps are decoded again on every paint.
void mealIcon(QPainter &p, const QString &icon, const QRectF &box) {
    // A 14-pixel box gives r = 5, which leaves two pixels around the shape for the pen.
    const QPointF c = box.center();
    const qreal r = box.width() / 2 - 2;
    p.save();
    p.setPen(QPen(AppColors::textMuted(), 1.2));
    p.setBrush(Qt::NoBrush);
    if (icon == QLatin1String("sun")) {
        p.drawEllipse(c, r * 0.45, r * 0.45);
        for (int i = 0; i < 8; ++i) {
            // Eight rays, 45 degrees apart, run from 0.7 r to r; with r = 5 that is from 3.5 to 5
            // pixels out, clear of the 2.25-pixel disc.
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + std::cos(a) * r * 0.7, c.y() + std::sin(a) * r * 0.7),
                       QPointF(c.x() + std::cos(a) * r, c.y() + std::sin(a) * r));
        }
    } else if (icon == QLatin1String("cloud")) {
        p.setBrush(AppColors::textMuted());
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.x() - r * 0.35, c.y() + r * 0.15), r * 0.45, r * 0.4);
        p.drawEllipse(QPointF(c.x() + r * 0.25, c.y() - r * 0.05), r * 0.55, r * 0.5);
        p.drawRect(QRectF(c.x() - r * 0.35, c.y() + r * 0.1, r * 0.6, r * 0.45));
    } else {
        // Any icon name other than "sun" and "cloud" ends up here. The crescent is a disc with a
        // second disc, shifted right and up, cut out of it.
        QPainterPath moon;
        moon.addEllipse(c, r * 0.8, r * 0.8);
        QPainterPath bite;
        bite.addEllipse(QPointF(c.x() + r * 0.45, c.y() - r * 0.3), r * 0.7, r * 0.7);
        p.setBrush(AppColors::textMuted());
        p.setPen(Qt::NoPen);
        p.drawPath(moon.subtracted(bite));
    }
    p.restore();
}

// Here `at` is the top left corner, or the top right one with alignRight, so the badge grows away
// from the card's edge whatever its text. Font, pen and brush stay changed afterwards; the caller
// sets its own before drawing on.
void badge(QPainter &p, const QFont &font, const QPoint &at, const QString &text, const QColor &ground,
           bool alignRight) {
    p.setFont(font);
    const QFontMetrics fm(font);
    const QSize size(fm.horizontalAdvance(text) + 12, fm.height() + 4);
    const QRect r(alignRight ? QPoint(at.x() - size.width(), at.y()) : at, size);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(AppColors::background());
    p.drawText(r, Qt::AlignCenter, text);
}

}  // namespace

// The photo cache is kept as a plain pointer and used in paint for every card with a photo, so it
// has to be alive whenever the grid paints.
MenuCardDelegate::MenuCardDelegate(CardPhotoCache *photos, QObject *parent)
    : QStyledItemDelegate(parent),
      photos_(photos),
      nameFont_(AppTypography::bodyMedium().font()),
      priceFont_(AppTypography::priceSmall().font()),
      iconFont_(AppTypography::bodySmall().font()),
      badgeFont_(AppTypography::label().font()),
      emojiFont_(AppTypography::headingLarge().font()) {
    nameFont_.setWeight(QFont::DemiBold);
    iconFont_.setPixelSize(13);
    badgeFont_.setPixelSize(10);
    badgeFont_.setBold(true);
}

QSize MenuCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return cardSize_;
}

// Takes the full cell size and removes the border pixel itself: a 200x278 cell gives 199x277
// inside and a photo of 199x166 (277 * 3 / 5, rounded down).
QSize MenuCardDelegate::photoSize(QSize cardSize) {
    const QSize inner = cardSize - QSize(1, 1);
    return QSize(inner.width(), inner.height() * 3 / 5);
}

// Expects the shrunken card rect, not the cell. For 199x277 at the origin, right() is 198 and
// bottom() 276, so the bin starts at (170, 248).
QRect MenuCardDelegate::binRect(const QRect &card) {
    return QRect(card.right() - kPad - 18, card.bottom() - kPad - 18, 18, 18);
}

void MenuCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The index must come straight from a MenuGridModel; with a proxy model in between the cast
    // gives null and the card stays unpainted.
    const auto *model = qobject_cast<const MenuGridModel *>(index.model());
    if (!model) return;
    const MenuCardModel &card = model->card(index.row());
    // One pixel less on the right and bottom keeps the border stroke on those sides inside the
    // cell.
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath outline;
    outline.addRoundedRect(r, kRadius, kRadius);
    p.fillPath(outline, AppColors::surface());

    // The unshrunken size goes in, because photoSize takes the pixel off itself; r.size() would
    // lose it twice.
    const QRect photoRect(r.topLeft(), photoSize(option.rect.size()));
    const int photoHeight = photoRect.height();
    // A null from the cache is treated like a card without a photo: the placeholder fills the same
    // area.
    const QImage *photo = card.photo ? photos_->photo(*card.photo, photoRect.size()) : nullptr;
    if (photo) {
        p.drawImage(photoRect.topLeft(), *photo);
    } else {
        p.drawImage(photoRect.topLeft(), placeholder(card.placeholder, photoRect.size()));
    }

    // The veg mark, with the combo badge drawn over it.
    const QPoint mark(r.left() + kPad + 5, r.top() + kPad + 5);
    QColor ring = AppColors::background();
    ring.setAlpha(140);
    p.setPen(QPen(ring, 2));
    p.setBrush(card.isVeg ? AppColors::veg() : AppColors::error());
    p.drawEllipse(mark, 5, 5);
    if (card.combo) badge(p, badgeFont_, QPoint(r.left() + kPad, r.top() + kPad), QStringLiteral("COMBO"), AppColors::neonGreen(), false);
    if (card.popular)
        badge(p, badgeFont_, QPoint(r.right() - kPad, r.top() + kPad), QStringLiteral("Popular"), AppColors::warning(), true);

    // The name (two lines at most), then the price, the meal icons and the bin.
    const QRect text(r.left() + kPad, r.top() + photoHeight + 8, r.width() - 2 * kPad, r.height() - photoHeight - 16);
    p.setFont(nameFont_);
    p.setPen(AppColors::textPrimary());
    const QFontMetrics nm(nameFont_);
    // The reference stays good through the loop because staticText fills a different cache; a
    // nested nameLines call could invalidate it.
    const QStringList &lines = nameLines(card.name, text.width());
    for (int i = 0; i < lines.size(); ++i)
        p.drawStaticText(QPoint(text.left(), text.top() + i * nm.height()), staticText(lines[i], 0));

    const QRect bin = binRect(r);
    p.setFont(priceFont_);
    p.setPen(AppColors::neonGreen());
    const QStaticText &price = staticText(card.price, 1);
    p.drawStaticText(QPointF(text.left(), bin.center().y() - price.size().height() / 2 + 1), price);

    // Icons are placed from the bin leftwards, last one first, so they read in list order. Each
    // takes 15 pixels, 14 for the box and one for the gap: with the bin at 170 they start at 149,
    // then 134.
    int x = bin.left() - 6;
    for (int i = int(card.mealIcons.size()) - 1; i >= 0; --i) {
        x -= 15;
        mealIcon(p, card.mealIcons[i], QRectF(x, bin.top() + 2, 14, 14));
    }
    // The bin: a lid and a body in the error colour.
    p.setPen(QPen(AppColors::error(), 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF b(bin);
    p.drawLine(QPointF(b.left() + 3, b.top() + 4), QPointF(b.right() - 3, b.top() + 4));
    p.drawLine(QPointF(b.center().x() - 2, b.top() + 2), QPointF(b.center().x() + 2, b.top() + 2));
    p.drawRoundedRect(QRectF(b.left() + 5, b.top() + 6, b.width() - 10, b.height() - 8), 1.5, 1.5);

    // The border comes last so that the photo's edges do not cover it.
    p.setPen(QPen(AppColors::surfaceBorder(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}

// The width leads the key, so a new card width wraps afresh. If "Paneer Butter" fits but "Paneer
// Butter Masala" does not, the result is "Paneer Butter" and "Masala". The returned reference
// holds only until the next call, which may insert or clear.
const QStringList &MenuCardDelegate::nameLines(const QString &name, int width) const {
    const QString key = QString::number(width) + QLatin1Char('|') + name;
    if (auto it = lines_.constFind(key); it != lines_.constEnd()) return *it;
    if (lines_.size() > 4096) lines_.clear();
    // As many words as fit on the first line, the rest on the second, cut with an ellipsis.
    const QFontMetrics nm(nameFont_);
    const QStringList words = name.split(QLatin1Char(' '));
    QString first;
    QString rest = name;
    for (int i = 0; i < words.size(); ++i) {
        const QString candidate = words.mid(0, i + 1).join(QLatin1Char(' '));
        if (nm.horizontalAdvance(candidate) > width) break;
        first = candidate;
        rest = words.mid(i + 1).join(QLatin1Char(' '));
    }
    QStringList out;
    // The first word alone is too wide, so the whole name is cut to a single line. An empty name
    // also lands here and gives one empty line.
    if (first.isEmpty()) {
        out << nm.elidedText(name, Qt::ElideRight, width);
    } else {
        out << first;
        if (!rest.isEmpty()) out << nm.elidedText(rest, Qt::ElideRight, width);
    }
    return *lines_.insert(key, out);
}

const QImage &MenuCardDelegate::placeholder(const QString &emoji, QSize size) const {
    const QString key = QStringLiteral("%1x%2|%3").arg(size.width()).arg(size.height()).arg(emoji);
    if (auto it = placeholders_.constFind(key); it != placeholders_.constEnd()) return *it;
    if (placeholders_.size() > 256) placeholders_.clear();
    // Drawn once: the emoji face's glyphs are bitmaps decoded on every use.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the clear fill also lets the card's surface show at the
    // rounded corners.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath top;
    // The shape is 32 pixels taller than the image, so its lower corners fall outside and only the
    // upper two look rounded.
    top.addRoundedRect(QRectF(0, 0, size.width(), size.height() + kRadius * 2), kRadius, kRadius);
    p.fillPath(top, AppColors::surfaceLight());
    QFont font = emojiFont_;
    font.setPixelSize(std::max(24, size.height() / 3));
    p.setFont(font);
    p.setPen(AppColors::textPrimary());
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, emoji);
    // The painter must finish before the image is stored, as copying a QImage that is still being
    // painted on makes a deep copy.
    p.end();
    return *placeholders_.insert(key, image);
}

// Index 0 lays out in the name font, any other in the price font. The painter must have that same
// font set when drawing, or Qt lays the text out again.
const QStaticText &MenuCardDelegate::staticText(const QString &text, int fontIndex) const {
    const QString key = QString::number(fontIndex) + QLatin1Char('|') + text;
    if (auto it = texts_.constFind(key); it != texts_.constEnd()) return *it;
    if (texts_.size() > 4096) texts_.clear();
    QStaticText laidOut(text);
    // Plain text shows markup characters in a name as typed.
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), fontIndex == 0 ? nameFont_ : priceFont_);
    return *texts_.insert(key, laidOut);
}

bool MenuCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // Six extra pixels on each side turn the 18-pixel bin into a 30-pixel target; a release
    // anywhere else counts as a tap on the card.
    if (binRect(option.rect.adjusted(0, 0, -1, -1)).adjusted(-6, -6, 6, 6).contains(mouse->position().toPoint())) {
        emit deleteTapped(index.row());
    } else {
        emit cardTapped(index.row());
    }
    return true;
}

}  // namespace features::menu

/*
 * Draws a menu card from the list model's card data and not through item roles. The grid sets the
 * cell size, the lifted row and the drop row beforehand; paint reads them, asks the photo cache
 * for a picture and falls back to a cached emoji image. Layers go from back to front: ground,
 * picture, badges, text, drop outline. paint is const, so the emoji images and the fitted name
 * font are mutable caches filled while painting.
 */
#include "features/cashier/screen/menu_card_delegate.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"
#include "features/cashier/screen/menu_card_list_model.h"
#include "features/menu/card_photo_cache.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace features::cashier {

namespace {

constexpr int kRadius = 14;
constexpr int kPad = 8;

void badge(QPainter &p, const QFont &font, const QRect &r, const QString &text, const QColor &ground) {
    p.setFont(font);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(AppColors::background());
    p.drawText(r, Qt::AlignCenter, text);
}

// The point is the corner the badge is pinned to; the flags pull the box left or up so that it
// grows inwards. A text 20 pixels wide gives a box of 30, so pinned right at x 100 it covers 70 to
// 99.
QRect badgeRect(const QFont &font, const QString &text, QPoint at, bool alignRight, bool alignBottom) {
    const QFontMetrics fm(font);
    const QSize size(fm.horizontalAdvance(text) + 10, fm.height() + 2);
    QPoint origin = at;
    if (alignRight) origin.rx() -= size.width();
    if (alignBottom) origin.ry() -= size.height();
    return QRect(origin, size);
}

}  // namespace

// The photo cache is borrowed and may be null, in which case cards show their emoji.
MenuCardDelegate::MenuCardDelegate(menu::CardPhotoCache *photos, QObject *parent)
    : QStyledItemDelegate(parent),
      photos_(photos),
      nameFont_(AppTypography::bodySmall().font()),
      priceFont_(AppTypography::priceSmall().font()),
      badgeFont_(AppTypography::label().font()) {
    nameFont_.setWeight(QFont::DemiBold);
    badgeFont_.setPixelSize(10);
    badgeFont_.setBold(true);
}

QSize MenuCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return cardSize_;
}

// The size is part of the key, so one emoji at 30 and at 31 pixels makes two entries. The returned
// reference points into the hash: use it before the next call, whose insert may move the entries.
const QImage &MenuCardDelegate::emojiImage(const QString &emoji, int pixelSize) const {
    const QString key = emoji + QLatin1Char('|') + QString::number(pixelSize);
    auto found = emojis_.find(key);
    if (found != emojis_.end()) return *found;
    QImage image(pixelSize * 2, pixelSize * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QFont font = AppTypography::headingLarge().font();
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, emoji);
    p.end();
    return *emojis_.insert(key, image);
}

void MenuCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The cast gives null for a proxy or another model, and then nothing is drawn. Returning
    // before the save keeps the painter's state balanced.
    const auto *model = qobject_cast<const MenuCardListModel *>(index.model());
    if (!model || index.row() >= model->count()) return;
    const MenuCard &card = model->card(index.row());
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(4, 4, -4, -4);  // half the grid's gap
    const QColor accent = AppColors::neonGreen();

    if (index.row() == liftedRow_) {
        QColor tint = accent;
        tint.setAlpha(28);
        p.setPen(QPen(accent, 1, Qt::DashLine));
        p.setBrush(tint);
        p.drawRoundedRect(r, kRadius, kRadius);
        p.restore();
        return;
    }

    const bool inCart = card.quantity >= 1;
    QColor ground = AppColors::surface();
    if (inCart) {
        QColor tint = accent;
        tint.setAlpha(22);
        ground = tint;
    }
    p.setPen(QPen(inCart ? accent : AppColors::surfaceBorder(), inCart ? 2 : 1));
    // The tint has an alpha of 22 out of 255, so an opaque ground goes under it; alone it would
    // let the view's background through.
    p.setBrush(inCart ? AppColors::background() : ground);
    p.drawRoundedRect(r, kRadius, kRadius);
    if (inCart) {
        p.setBrush(ground);
        p.drawRoundedRect(r, kRadius, kRadius);
    }

    // For a 120 by 166 cell the card is 112 by 158 and the picture 110 by 94 (158 * 3 / 5 in whole
    // numbers), one pixel inside the outline.
    const QRect picture(r.left() + 1, r.top() + 1, r.width() - 2, r.height() * 3 / 5);
    // Dereferencing the path relies on hasPicture, which the model sets only for a non-empty path.
    // A null photo falls through to the emoji, and the panel repaints the viewport on photoReady.
    const QImage *photo = card.hasPicture && photos_ ? photos_->photo(*card.item.imagePath, picture.size()) : nullptr;
    if (photo) {
        p.drawImage(picture.topLeft(), *photo);
    } else {
        const int size = std::max(18, picture.height() / 3);
        const QImage &emoji = emojiImage(card.emoji, size);
        p.drawImage(QPoint(picture.center().x() - emoji.width() / 2, picture.center().y() - emoji.height() / 2), emoji);
    }

    // The veg mark.
    p.setPen(QPen(AppColors::background(), 1.5));
    p.setBrush(card.item.isVeg ? AppColors::veg() : AppColors::error());
    p.drawEllipse(QPoint(picture.left() + 12, picture.top() + 12), 5, 5);

    if (inCart) {
        const QString text = QStringLiteral("x%1").arg(card.quantity);
        badge(p, badgeFont_, badgeRect(badgeFont_, text, {picture.right() - 5, picture.top() + 5}, true, false), text,
              accent);
    }
    if (card.item.isCombo) {
        const QString text = QStringLiteral("COMBO");
        badge(p, badgeFont_, badgeRect(badgeFont_, text, {picture.left() + 5, picture.bottom() - 5}, false, true), text,
              AppColors::warning());
    }
    const QString code = card.item.shortCode.value_or(QString()).trimmed();
    if (!code.isEmpty()) {
        badge(p, badgeFont_, badgeRect(badgeFont_, code, {picture.right() - 5, picture.bottom() - 5}, true, true), code,
              AppColors::textSecondary());
    }

    // The text area: the name on up to two lines above the price, both sized to the card.
    const int pad = r.width() < 110 ? 5 : kPad;
    const QRect text(r.left() + pad, picture.bottom() + 3, r.width() - 2 * pad, r.bottom() - picture.bottom() - 5);
    // The name is what a cashier reads first: the largest text on the card that still leaves room
    // for two lines of it above the bold price.
    QFont priceFont = priceFont_;
    priceFont.setPixelSize(std::clamp(r.width() / 8, 10, 14));
    priceFont.setWeight(QFont::Bold);
    const QFontMetrics priceMetrics(priceFont);
    const int priceHeight = priceMetrics.height();
    // Cards share one size, so the fit runs again only when the text height changes. It tries 16
    // pixels downwards and stops at the first size whose two lines and the price fit; if none
    // does, 10 stays set.
    if (fittedHeight_ != text.height()) {
        fittedHeight_ = text.height();
        fittedName_ = nameFont_;
        for (int px = 16; px >= 10; --px) {
            fittedName_.setPixelSize(px);
            if (2 * QFontMetrics(fittedName_).lineSpacing() + priceHeight <= text.height()) break;
        }
    }
    const QFont &nameFont = fittedName_;
    const QFontMetrics nameMetrics(nameFont);
    // With a text height of 58, a price height of 17 and a line spacing of 20 this gives 41 / 20 =
    // 2 lines; a result of 0 on a very low card is raised to 1.
    const int lines = std::clamp((text.height() - priceHeight) / nameMetrics.lineSpacing(), 1, 2);
    const QRect nameBox(text.left(), text.top(), text.width(), nameMetrics.lineSpacing() * lines);
    p.setFont(nameFont);
    p.setPen(AppColors::textPrimary());
    p.drawText(nameBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               elidedLines(card.item.name, nameFont, text.width(), lines));
    p.setFont(priceFont);
    p.setPen(accent);
    p.drawText(QRect(text.left(), text.bottom() - priceHeight, text.width(), priceHeight),
               Qt::AlignLeft | Qt::AlignVCenter, priceMetrics.elidedText(card.priceText, Qt::ElideRight, text.width()));

    // Drawn last so that the outline lies over the picture.
    if (index.row() == dropRow_) {
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, kRadius, kRadius);
    }
    p.restore();
}

}  // namespace features::cashier

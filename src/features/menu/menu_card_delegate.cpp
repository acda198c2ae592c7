#include "features/menu/menu_card_delegate.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/menu/card_photo_cache.h"
#include "features/menu/menu_grid_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace features::menu {

namespace {

constexpr int kRadius = 16;
constexpr int kPad = 10;

QString mealGlyph(const QString &icon) {
    if (icon == QLatin1String("sun")) return QStringLiteral("☀");
    if (icon == QLatin1String("cloud")) return QStringLiteral("☁");
    return QStringLiteral("☾");
}

void badge(QPainter &p, const QPoint &at, const QString &text, const QColor &ground, bool alignRight) {
    QFont f = AppTypography::label().font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QSize size(fm.horizontalAdvance(text) + 12, fm.height() + 4);
    const QRect r(alignRight ? QPoint(at.x() - size.width(), at.y()) : at, size);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

}  // namespace

MenuCardDelegate::MenuCardDelegate(CardPhotoCache *photos, QObject *parent)
    : QStyledItemDelegate(parent), photos_(photos) {}

QSize MenuCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return cardSize_;
}

QRect MenuCardDelegate::binRect(const QRect &card) {
    return QRect(card.right() - kPad - 18, card.bottom() - kPad - 18, 18, 18);
}

void MenuCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = qobject_cast<const MenuGridModel *>(index.model());
    if (!model) return;
    const MenuCardModel &card = model->card(index.row());
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath outline;
    outline.addRoundedRect(r, kRadius, kRadius);
    p.fillPath(outline, AppColors::surface());

    const int photoHeight = r.height() * 3 / 5;
    const QRect photoRect(r.left(), r.top(), r.width(), photoHeight);
    p.save();
    p.setClipPath(outline);
    const QImage *photo = card.photo ? photos_->photo(*card.photo, photoRect.size()) : nullptr;
    if (photo) {
        p.drawImage(photoRect.topLeft(), *photo);
    } else {
        p.fillRect(photoRect, AppColors::surfaceLight());
        QFont emoji = AppTypography::headingLarge().font();
        emoji.setPixelSize(std::max(24, photoHeight / 3));
        p.setFont(emoji);
        p.setPen(AppColors::textPrimary());
        p.drawText(photoRect, Qt::AlignCenter, card.placeholder);
    }
    p.restore();

    // The veg mark, with the combo badge drawn over it.
    const QPoint mark(r.left() + kPad + 5, r.top() + kPad + 5);
    p.setPen(QPen(QColor(255, 255, 255, 140), 2));
    p.setBrush(card.isVeg ? QColor(0x2E, 0x9E, 0x4F) : AppColors::error());
    p.drawEllipse(mark, 5, 5);
    if (card.combo) badge(p, QPoint(r.left() + kPad, r.top() + kPad), QStringLiteral("COMBO"), AppColors::neonGreen(), false);
    if (card.popular)
        badge(p, QPoint(r.right() - kPad, r.top() + kPad), QStringLiteral("Popular"), AppColors::warning(), true);

    // The name (two lines at most), then the price, the meal icons and the bin.
    const QRect text(r.left() + kPad, r.top() + photoHeight + 8, r.width() - 2 * kPad, r.height() - photoHeight - 16);
    QFont nameFont = AppTypography::bodyMedium().font();
    nameFont.setWeight(QFont::DemiBold);
    p.setFont(nameFont);
    p.setPen(AppColors::textPrimary());
    const QFontMetrics nm(nameFont);
    const QStringList words = card.name.split(QLatin1Char(' '));
    QString first;
    QString rest = card.name;
    for (int i = 0; i < words.size(); ++i) {
        const QString candidate = words.mid(0, i + 1).join(QLatin1Char(' '));
        if (nm.horizontalAdvance(candidate) > text.width()) break;
        first = candidate;
        rest = words.mid(i + 1).join(QLatin1Char(' '));
    }
    if (first.isEmpty()) {
        p.drawText(QRect(text.left(), text.top(), text.width(), nm.height()), Qt::AlignLeft,
                   nm.elidedText(card.name, Qt::ElideRight, text.width()));
    } else {
        p.drawText(QRect(text.left(), text.top(), text.width(), nm.height()), Qt::AlignLeft, first);
        if (!rest.isEmpty())
            p.drawText(QRect(text.left(), text.top() + nm.height(), text.width(), nm.height()), Qt::AlignLeft,
                       nm.elidedText(rest, Qt::ElideRight, text.width()));
    }

    const QRect bin = binRect(r);
    const QFont priceFont = AppTypography::priceSmall().font();
    p.setFont(priceFont);
    p.setPen(AppColors::neonGreen());
    const QRect priceRow(text.left(), bin.top(), text.width(), bin.height());
    p.drawText(priceRow, Qt::AlignLeft | Qt::AlignVCenter, card.price);

    QFont iconFont = AppTypography::bodySmall().font();
    iconFont.setPixelSize(13);
    p.setFont(iconFont);
    p.setPen(AppColors::textMuted());
    int x = bin.left() - 6;
    for (int i = int(card.mealIcons.size()) - 1; i >= 0; --i) {
        x -= 15;
        p.drawText(QRect(x, bin.top(), 15, bin.height()), Qt::AlignCenter, mealGlyph(card.mealIcons[i]));
    }
    // The bin: a lid and a body in the error colour.
    p.setPen(QPen(AppColors::error(), 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF b(bin);
    p.drawLine(QPointF(b.left() + 3, b.top() + 4), QPointF(b.right() - 3, b.top() + 4));
    p.drawLine(QPointF(b.center().x() - 2, b.top() + 2), QPointF(b.center().x() + 2, b.top() + 2));
    p.drawRoundedRect(QRectF(b.left() + 5, b.top() + 6, b.width() - 10, b.height() - 8), 1.5, 1.5);

    p.setPen(QPen(AppColors::surfaceBorder(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}

bool MenuCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    if (binRect(option.rect.adjusted(0, 0, -1, -1)).adjusted(-6, -6, 6, 6).contains(mouse->position().toPoint())) {
        emit deleteTapped(index.row());
    } else {
        emit cardTapped(index.row());
    }
    return true;
}

}  // namespace features::menu

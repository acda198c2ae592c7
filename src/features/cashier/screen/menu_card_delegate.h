#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>

namespace features::menu {
class CardPhotoCache;
}

namespace features::cashier {

// Paints a card of the cashier's grid: picture (or the category emoji) over the upper three
// fifths with the veg mark, the "x<qty>" badge, COMBO and the short code; the name and price
// below. A card with a quantity is tinted and outlined; the lifted card leaves a placeholder
// and the card under a drag is outlined.
class MenuCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MenuCardDelegate(menu::CardPhotoCache *photos, QObject *parent = nullptr);

    void setCardSize(QSize size) { cardSize_ = size; }
    QSize cardSize() const { return cardSize_; }
    void setLiftedRow(int row) { liftedRow_ = row; }
    void setDropRow(int row) { dropRow_ = row; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The emoji drawn once per size: colour emoji glyphs are slow to draw again and again.
    const QImage &emojiImage(const QString &emoji, int pixelSize) const;

private:
    menu::CardPhotoCache *photos_;
    mutable QHash<QString, QImage> emojis_;
    QFont nameFont_;
    QFont priceFont_;
    QFont badgeFont_;
    // The name's size fitted to a card's text area, kept while the cards keep their size.
    mutable int fittedHeight_ = -1;
    mutable QFont fittedName_;
    QSize cardSize_{120, 166};
    int liftedRow_ = -1;
    int dropRow_ = -1;
};

}  // namespace features::cashier

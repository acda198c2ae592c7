#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QStringList>
#include <QStyledItemDelegate>

namespace features::menu {

class CardPhotoCache;

// Paints a menu card of the grid: the photo (or the category's emoji) over the upper three
// fifths with the veg mark and the badges, the name, the price, the meal icons and the bin.
class MenuCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MenuCardDelegate(CardPhotoCache *photos, QObject *parent = nullptr);

    void setCardSize(QSize size) { cardSize_ = size; }
    QSize cardSize() const { return cardSize_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The size a card of `cardSize` draws its photo at.
    static QSize photoSize(QSize cardSize);
    // Where the bin sits in a card drawn in `card`.
    static QRect binRect(const QRect &card);

signals:
    void cardTapped(int row);
    void deleteTapped(int row);

private:
    // Laid-out texts kept between paints (font 0: names, 1: prices).
    const QStringList &nameLines(const QString &name, int width) const;
    const QStaticText &staticText(const QString &text, int fontIndex) const;
    // The photo area of a card without a photo: its emoji on the light surface.
    const QImage &placeholder(const QString &emoji, QSize size) const;

    CardPhotoCache *photos_;
    mutable QHash<QString, QStringList> lines_;
    mutable QHash<QString, QStaticText> texts_;
    mutable QHash<QString, QImage> placeholders_;
    // Fonts made once: a card paints many times a second while the grid scrolls.
    QFont nameFont_;
    QFont priceFont_;
    QFont iconFont_;
    QFont badgeFont_;
    QFont emojiFont_;
    QSize cardSize_{200, 278};
};

}  // namespace features::menu

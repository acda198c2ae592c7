#pragma once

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

    // Where the bin sits in a card drawn in `card`.
    static QRect binRect(const QRect &card);

signals:
    void cardTapped(int row);
    void deleteTapped(int row);

private:
    CardPhotoCache *photos_;
    QSize cardSize_{200, 278};
};

}  // namespace features::menu

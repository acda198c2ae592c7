#pragma once

#include "features/parties/credit_book_model.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QStyledItemDelegate>

class RegionConfig;

namespace features::parties {

// The parties of one segment; their tiles are worked out only when drawn.
class PartyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { partyIdRole = Qt::UserRole + 1 };
    explicit PartyListModel(QObject *parent = nullptr);
    void setParties(Parties parties, const RegionConfig &region);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    PartyTileView tile(int row) const;
    QString partyId(int row) const;

private:
    Parties parties_;
    const RegionConfig *region_ = nullptr;
};

// The rectangle a row is drawn in: the whole width of the list's viewport (a row never makes
// the list scroll sideways).
QRect rowRect(const QStyleOptionViewItem &option);
// A list of painted rows: no frame, no selection, no sideways scrolling, the page's background.
void setUpRowList(QAbstractItemView *list);

// A party tile: the round badge, the name and phone, and the balance with its label.
class PartyTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

}  // namespace features::parties

#pragma once

#include "features/parties/credit_book_model.h"
#include "features/parties/region_list_model.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QStyledItemDelegate>

class RegionConfig;

namespace features::parties {

// The parties of one segment; their tiles are worked out only when drawn.
class PartyListModel : public RegionListModel<Parties::value_type> {
    Q_OBJECT
public:
    enum Role { partyIdRole = Qt::UserRole + 1 };
    using RegionListModel::RegionListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    PartyTileView tile(int row) const;
    QString partyId(int row) const;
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

#pragma once

#include "features/parties/credit_book_model.h"
#include "features/parties/region_list_model.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class RegionConfig;

namespace features::parties {

// The history of one party: day headers and entries, texts made when drawn.
class LedgerListModel : public RegionListModel<LedgerRow> {
    Q_OBJECT
public:
    using RegionListModel::RegionListModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

// Draws a header as the date and the day's balance, an entry as a card with its arrow, title,
// time, method and note, the amount with the running balance, and a cross that deletes it.
// A tap on the cross asks `deleteRequested`; a tap elsewhere on an entry that names a bill
// asks `billRequested`.
class LedgerDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the delete cross of an entry drawn in `rect` is.
    static QRect crossRect(const QRect &rect);

signals:
    void deleteRequested(int row);
    void billRequested(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

}  // namespace features::parties

/*
 * Shows two lists of tiles, a fixed pair above a scrolling list that can be reordered by dragging,
 * and reports taps and drops as signals. Each tile carries its id and its selected flag in item
 * data roles, and one delegate class paints both lists from them. Qt's own selection is off, so a
 * tap changes nothing here by itself: the highlight moves when setState() is called with the new
 * selection. setState() rebuilds the category tiles only when they differ from the ones shown,
 * then marks the chosen tile in both lists.
 */
#include "features/cashier/screen/category_rail.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"
#include "features/cashier/screen/menu_grid_model.h"
#include "features/cashier/screen/object_names.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

constexpr int kSelectedRole = Qt::UserRole + 1;
// An empty id belongs to the "All" tile; the tap handler and select() both turn it into "no
// selection".
constexpr int kIdRole = Qt::UserRole + 2;

// A rail tile: the label on up to two lines; the chosen one tinted and outlined in the accent.
class RailTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is the same whatever the label, and the constructor counts on 52 when it sizes
    // the fixed list.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return QSize(option.rect.width(), 52);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const bool selected = index.data(kSelectedRole).toBool();
        // The inset leaves a tile 46 high in its row of 52, with a gap of 6 between neighbours.
        const QRect r = option.rect.adjusted(6, 3, -6, -3);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor ground = selected ? AppColors::neonGreen() : AppColors::background();
        if (selected) ground.setAlpha(30);
        p->setPen(QPen(selected ? AppColors::neonGreen() : AppColors::surfaceBorder(), selected ? 2 : 1));
        p->setBrush(ground);
        p->drawRoundedRect(r, 10, 10);
        QFont font = AppTypography::bodySmall().font();
        font.setWeight(selected ? QFont::Bold : QFont::Medium);
        p->setFont(font);
        p->setPen(selected ? AppColors::neonGreen() : AppColors::textPrimary());
        const QRect text = r.adjusted(6, 2, -6, -2);
        const QFontMetrics fm(font);
        QString label = index.data(Qt::DisplayRole).toString();
        // The limit is two lines less three average characters, because word wrap rarely fills the
        // first line. With a text width of 108 and an average character of 7, a label wider than
        // 216 - 21 = 195 is cut.
        if (fm.horizontalAdvance(label) > text.width() * 2 - fm.averageCharWidth() * 3)
            label = fm.elidedText(label, Qt::ElideRight, text.width() * 2 - fm.averageCharWidth() * 3);
        p->drawText(text, Qt::AlignCenter | Qt::TextWordWrap, label);
        p->restore();
    }
};

// Selection and focus are off so that the selected role alone decides the highlight. The list does
// not own a delegate it is given, so the delegate gets the list as its parent and goes with it.
QListWidget *railList(QWidget *parent) {
    auto *list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setItemDelegate(new RailTileDelegate(list));
    return list;
}

}  // namespace

CategoryRail::CategoryRail(QWidget *parent) : QWidget(parent) {
    setObjectName(names::kRail);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);
    fixed_ = railList(this);
    fixed_->setObjectName(names::kRailFixed);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two rows of 52 plus 4 spare make 108; with the scroll bar off, a third tile would need a
    // larger height here.
    fixed_->setFixedHeight(2 * 52 + 4);
    auto *popular = new QListWidgetItem(QStringLiteral("Popular"), fixed_);
    popular->setData(kIdRole, kPopularSelection);
    auto *all = new QListWidgetItem(QStringLiteral("All"), fixed_);
    all->setData(kIdRole, QString());
    column->addWidget(fixed_);
    divider_ = dividerLine(this);
    column->addWidget(divider_);
    categories_ = railList(this);
    categories_->setObjectName(names::kRailCategories);
    categories_->setDragDropMode(QAbstractItemView::InternalMove);
    categories_->setDefaultDropAction(Qt::MoveAction);
    column->addWidget(categories_, 1);

    connect(fixed_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        haptics::selectionClick();
        const QString id = item->data(kIdRole).toString();
        emit tileTapped(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    connect(categories_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        haptics::selectionClick();
        emit tileTapped(item->data(kIdRole).toString());
    });
    // The target row is counted before the moved tile is taken out: dragging A to the end of A, B,
    // C reports 0 and 3, not 2.
    connect(categories_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                haptics::mediumImpact();
                emit categoryMoved(start, row);
            });
}

void CategoryRail::setState(const std::vector<Category> &rail, const std::optional<QString> &selection, bool tablet) {
    setFixedWidth(tablet ? kTabletWidth : kPhoneWidth);
    // The tiles are compared as well as rail_, because a drop reorders the tiles but not rail_. If
    // A, B was dragged to B, A and A, B is passed in again, rail_ matches but the first tile's id
    // does not, so the old order is put back.
    bool same = rail.size() == rail_.size() && categories_->count() == int(rail.size());
    for (std::size_t i = 0; same && i < rail.size(); ++i)
        same = rail[i].id == rail_[i].id && rail[i].name == rail_[i].name &&
               categories_->item(int(i))->data(kIdRole).toString() == rail[i].id;
    if (!same) {
        rail_ = rail;
        // The blocked signals also keep the view from hearing about the removed and added rows, so
        // the reset() below has to make it read the model again.
        const QSignalBlocker block(categories_->model());
        categories_->clear();
        for (const Category &category : rail) {
            auto *item = new QListWidgetItem(category.name, categories_);
            item->setData(kIdRole, category.id);
        }
        categories_->reset();
    }
    divider_->setVisible(!rail.empty());
    // Runs even when nothing was rebuilt, and has to come after a rebuild because new tiles have
    // no selected flag yet.
    select(selection);
}

// Writes the flag on every tile, which also clears the previous choice. An id that no tile has
// leaves all of them unmarked.
void CategoryRail::select(const std::optional<QString> &selection) {
    selection_ = selection;
    for (int i = 0; i < fixed_->count(); ++i) {
        const QString id = fixed_->item(i)->data(kIdRole).toString();
        fixed_->item(i)->setData(kSelectedRole, id.isEmpty() ? !selection.has_value() : selection == id);
    }
    for (int i = 0; i < categories_->count(); ++i)
        categories_->item(i)->setData(kSelectedRole, selection == categories_->item(i)->data(kIdRole).toString());
}

}  // namespace features::cashier

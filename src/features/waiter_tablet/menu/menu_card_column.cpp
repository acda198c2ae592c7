/*
 * Lays out menu items as one scrolling column and builds a card only when its row comes near the
 * viewport. The canvas is given the full height of the list at once, so the scroll bar is right
 * before the cards exist. Scrolling, resizing and new items all end in placeCards(), which makes
 * missing cards and positions those in range. Cards are held by item id and, once built, stay
 * until setItems() drops their item.
 */
#include "features/waiter_tablet/menu/menu_card_column.h"

#include "features/waiter_tablet/menu/menu_item_card.h"
#include "features/waiter_tablet/object_names.h"

#include <QScrollBar>

#include <algorithm>

namespace features::waiter_tablet {

namespace {
constexpr int kSide = 16;
// Distance from one card's top to the next; a card height of 100 would make it 112.
constexpr int kStep = MenuItemCard::kHeight + MenuCardColumn::kSpacing;
}  // namespace

MenuCardColumn::MenuCardColumn(state::ProviderContainer &container, QWidget *parent)
    : QScrollArea(parent), container_(container), canvas_(new QWidget) {
    setObjectName(names::kOrderMenuList);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    canvas_->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(canvas_);
    setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeCards(); });
}

int MenuCardColumn::rowTop(int row) const {
    return 4 + row * kStep;
}

// Ids must be distinct, since one id has one card.
void MenuCardColumn::setItems(std::vector<MenuItem> items) {
    items_ = std::move(items);
    QHash<QString, int> rows;
    for (int i = 0; i < int(items_.size()); ++i) rows.insert(items_[std::size_t(i)].id, i);
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (!rows.contains(it.key())) {
            delete it.value();
            it = cards_.erase(it);
        } else {
            MenuItemCard *card = it.value();
            const MenuItem &fresh = items_[std::size_t(rows.value(it.key()))];
            if (!(card->item() == fresh)) card->setItem(fresh);
            // Cards outside the range of placeCards() are moved here, or they would keep their old
            // row's place.
            card->move(kSide, rowTop(rows.value(it.key())));
            ++it;
        }
    }
    canvas_->resize(viewport()->width(), rowTop(int(items_.size())) + kTrailingRoom);
    placeCards();
}

MenuItemCard *MenuCardColumn::cardAt(int row) const {
    if (row < 0 || row >= int(items_.size())) return nullptr;
    return cards_.value(items_[std::size_t(row)].id, nullptr);
}

void MenuCardColumn::placeCards() {
    const int width = viewport()->width();
    if (canvas_->width() != width) canvas_->resize(width, canvas_->height());
    const int top = verticalScrollBar()->value();
    const int height = std::max(viewport()->height(), 1);
    // A screenful above and below, so a scroll step finds its cards ready.
    const int first = std::max(0, (top - height) / kStep);
    // With top 1000, height 600 and a step of 112, rows 3 to 19 are covered. An empty list gives
    // -1, so the loop does not run.
    const int last = std::min(int(items_.size()) - 1, (top + 2 * height) / kStep);
    for (int row = first; row <= last; ++row) {
        const MenuItem &item = items_[std::size_t(row)];
        MenuItemCard *card = cards_.value(item.id, nullptr);
        if (!card) {
            card = new MenuItemCard(item, container_, canvas_);
            cards_.insert(item.id, card);
            card->show();
        }
        card->setGeometry(kSide, rowTop(row), width - 2 * kSide, MenuItemCard::kHeight);
    }
}

void MenuCardColumn::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    canvas_->resize(viewport()->width(), rowTop(int(items_.size())) + kTrailingRoom);
    placeCards();
}

}  // namespace features::waiter_tablet

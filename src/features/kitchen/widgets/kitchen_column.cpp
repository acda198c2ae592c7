/*
 * Keeps a titled, counted column of order tickets in step with the orders it is given. setOrders
 * passes the list to a keyed row set that fills `list_`, then reads the count and the empty note's
 * visibility back from that set. The tickets live in `content_`, which setSection moves between
 * the column's own scroll area and the column's layout, so the same ticket widgets serve both
 * arrangements.
 */
#include "features/kitchen/widgets/kitchen_column.h"

#include "core/theme/app_colors.h"
#include "features/kitchen/widgets/kitchen_order_ticket.h"
#include "features/kitchen/widgets/kitchen_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::kitchen {

KitchenColumn::KitchenColumn(const QString &name, const QString &title, std::optional<Icon::Name> icon,
                             const QColor &accent, state::ProviderContainer &container, QWidget *parent)
    : QFrame(parent), accent_(accent), column_(new QVBoxLayout(this)) {
    setObjectName(name);
    setProperty("kitchenColumn", true);  // the name's dots do not serve as a style sheet id
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    if (icon) header->addWidget(Icon::label(*icon, accent, 20, this));
    header->addWidget(kitchenLabel(title, 15, true, this, accent));
    header->addStretch(1);
    count_ = kitchenLabel(QStringLiteral("0"), 13, true, this, AppColors::kitchenOnAccent());
    count_->setObjectName(name + QStringLiteral(".count"));
    count_->setAlignment(Qt::AlignCenter);
    count_->setMinimumWidth(28);
    count_->setStyleSheet(QStringLiteral("QLabel{%1background:%2;color:%3;border-radius:10px;padding:2px 8px;}")
                              .arg(kitchenFontCss(count_), kitchenCss(accent), kitchenCss(AppColors::kitchenOnAccent())));
    header->addWidget(count_);
    column_->addLayout(header);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    content_ = new QWidget(scroll_);
    content_->setStyleSheet(QStringLiteral("background:transparent;"));
    list_ = new QVBoxLayout(content_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    empty_ = new QWidget(content_);
    empty_->setMinimumHeight(120);
    auto *note = new QVBoxLayout(empty_);
    note->addStretch(1);
    note->addWidget(Icon::label(Icon::inbox, kitchenDim(), 32, empty_), 0, Qt::AlignHCenter);
    auto *noOrders = kitchenLabel(QStringLiteral("No orders"), 14, false, empty_, kitchenDim());
    noOrders->setAlignment(Qt::AlignCenter);
    note->addWidget(noOrders);
    note->addStretch(1);
    list_->addWidget(empty_);
    list_->addStretch(1);
    // Set only once `list_` is its layout: a scroll area may not show a widget that gets its
    // layout later. The scroll area owns `content_` from here on.
    scroll_->setWidget(content_);
    column_->addWidget(scroll_, 1);
    // The tickets stand after the empty note and before the stretch.
    tickets_ = std::make_unique<widgets::KeyedRows<QString, WaiterOrder>>(
        list_,
        [this, &container = container](const WaiterOrder &order) {
            // Parented to `content_` itself, because tick() looks for the tickets among its direct
            // children.
            return new KitchenOrderTicket(order, container, content_);
        },
        [](QWidget *row, const WaiterOrder &order) { static_cast<KitchenOrderTicket *>(row)->setOrder(order); }, 1);
    restyle();
}

// Members are destroyed before the QFrame base deletes the child widgets, so `tickets_` goes while
// the layout and rows it refers to still exist.
KitchenColumn::~KitchenColumn() = default;

void KitchenColumn::setOrders(const Orders &orders) {
    tickets_->sync(widgets::keyedBy(orders, &WaiterOrder::id));
    // Read after the sync, so the note and the number describe the new list.
    empty_->setVisible(emptyNote_ && tickets_->empty());
    count_->setText(QString::number(tickets_->size()));
}

void KitchenColumn::tick() {
    for (auto *ticket : content_->findChildren<KitchenOrderTicket *>(Qt::FindDirectChildrenOnly)) ticket->tick();
}

void KitchenColumn::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    restyle();
}

void KitchenColumn::setSection(bool section) {
    // The guard matters beyond saving work: the move below expects `content_` to be where the
    // other mode left it.
    if (section == section_) return;
    section_ = section;
    if (section) {
        // The tickets leave the column's own scroll and stand in the page's one list.
        scroll_->takeWidget();
        scroll_->hide();
        // takeWidget left `content_` without a parent; the layout makes it a child of the column
        // again. Reparenting hides a widget, hence the show().
        column_->addWidget(content_);
        content_->show();
    } else {
        column_->removeWidget(content_);
        scroll_->setWidget(content_);
        scroll_->show();
    }
    // The stretch is the last item of the list: with no tickets the count is 2 and its index 1,
    // with three tickets 5 and 4. Anything added after it would receive the factor instead.
    list_->setStretch(list_->count() - 1, section ? 0 : 1);
}

void KitchenColumn::setEmptyNote(bool shown) {
    emptyNote_ = shown;
    empty_->setVisible(emptyNote_ && tickets_->empty());
}

void KitchenColumn::restyle() {
    // A copy, so `accent_` keeps its own alpha for the next restyle. The property in the selector
    // limits the rule to the column, since the labels and the scroll area inside are QFrames too.
    QColor border = accent_;
    border.setAlphaF(highlighted_ ? 0.70f : 0.18f);
    setStyleSheet(QStringLiteral("QFrame[kitchenColumn=\"true\"]{background:%1;border:%2px solid %3;border-radius:16px;}")
                      .arg(kitchenTint(AppColors::kitchenText(), 0.02))
                      .arg(highlighted_ ? 2 : 1)
                      .arg(kitchenCss(border)));
}

}  // namespace features::kitchen

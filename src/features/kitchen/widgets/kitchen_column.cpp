#include "features/kitchen/widgets/kitchen_column.h"

#include "features/kitchen/widgets/kitchen_order_ticket.h"
#include "features/kitchen/widgets/kitchen_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace features::kitchen {

KitchenColumn::KitchenColumn(const QString &name, const QString &title, const QString &icon, const QColor &accent,
                             QWidget *parent)
    : QFrame(parent), accent_(accent) {
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(kitchenLabel(icon + QStringLiteral("  ") + title, 15, true, this, accent));
    header->addStretch(1);
    count_ = kitchenLabel(QStringLiteral("0"), 13, true, this, Qt::black);
    count_->setAlignment(Qt::AlignCenter);
    count_->setMinimumWidth(28);
    count_->setStyleSheet(
        QStringLiteral("QLabel{background:%1;color:#111;border-radius:10px;padding:2px 8px;}").arg(kitchenCss(accent)));
    header->addWidget(count_);
    column->addLayout(header);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget(scroll_);
    content->setStyleSheet(QStringLiteral("background:transparent;"));
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    empty_ = kitchenLabel(QStringLiteral("📥\nNo orders"), 14, false, content, kitchenDim());
    static_cast<QLabel *>(empty_)->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(120);
    list_->addWidget(empty_);
    list_->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);
    restyle();
}

void KitchenColumn::setOrders(const Orders &orders) {
    QSet<QString> keep;
    int position = 0;
    for (const WaiterOrder &order : orders) {
        if (keep.contains(order.id)) continue;  // one ticket per order
        keep.insert(order.id);
        KitchenOrderTicket *ticket = tickets_.value(order.id);
        if (ticket)
            ticket->setOrder(order);
        else {
            ticket = new KitchenOrderTicket(order, list_->parentWidget());
            tickets_.insert(order.id, ticket);
        }
        if (list_->indexOf(ticket) != position) {
            list_->removeWidget(ticket);
            list_->insertWidget(position, ticket);
        }
        ++position;
    }
    for (auto it = tickets_.begin(); it != tickets_.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->deleteLater();
        list_->removeWidget(it.value());
        it = tickets_.erase(it);
    }
    empty_->setVisible(tickets_.isEmpty());
    count_->setText(QString::number(tickets_.size()));
}

void KitchenColumn::tick() {
    for (KitchenOrderTicket *ticket : std::as_const(tickets_)) ticket->tick();
}

void KitchenColumn::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    restyle();
}

void KitchenColumn::setTall(bool tall) {
    scroll_->setMaximumHeight(tall ? QWIDGETSIZE_MAX : 600);
    scroll_->setMinimumHeight(tall ? 0 : 420);
}

void KitchenColumn::restyle() {
    QColor border = accent_;
    border.setAlphaF(highlighted_ ? 0.70f : 0.18f);
    setStyleSheet(QStringLiteral("QFrame#%1{background:rgba(255,255,255,0.02);border:%2px solid %3;"
                                 "border-radius:16px;}")
                      .arg(objectName())
                      .arg(highlighted_ ? 2 : 1)
                      .arg(kitchenCss(border)));
}

}  // namespace features::kitchen

#include "features/kitchen/widgets/kitchen_summary_view.h"

#include "core/theme/app_colors.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/summary_model.h"
#include "features/kitchen/widgets/kitchen_style.h"

#include <QBoxLayout>
#include <QLabel>

namespace features::kitchen {

namespace {

QWidget *statCard(const QString &icon, const QString &value, const QString &label, const QColor &colour,
                  QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("summaryStat"));
    card->setStyleSheet(QStringLiteral("QFrame#summaryStat{background:%1;border-radius:14px;border:1px solid "
                                       "rgba(255,255,255,0.06);}")
                            .arg(kitchenCss(kitchenCard())));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    auto *disc = kitchenLabel(icon, 20, false, card, colour);
    disc->setFixedSize(44, 44);
    disc->setAlignment(Qt::AlignCenter);
    QColor tint = colour;
    tint.setAlphaF(0.16f);
    disc->setStyleSheet(
        QStringLiteral("QLabel{background:%1;border-radius:10px;color:%2;}").arg(kitchenCss(tint), kitchenCss(colour)));
    row->addWidget(disc);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    col->addWidget(kitchenLabel(value, 26, true, card));
    col->addWidget(kitchenLabel(label, 12, false, card, kitchenDim()));
    row->addLayout(col, 1);
    return card;
}

}  // namespace

KitchenSummaryView::KitchenSummaryView(QWidget *parent) : QScrollArea(parent), content_(new QWidget(this)) {
    setObjectName(names::summary);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    content_->setStyleSheet(QStringLiteral("background:transparent;"));
    setWidget(content_);
}

void KitchenSummaryView::setOrders(const std::vector<WaiterOrder> &orders) {
    if (rendered_ && orders == orders_) return;
    orders_ = orders;
    render();
}

void KitchenSummaryView::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    const bool wide = viewport()->width() > 600;
    if (wide != wide_ && rendered_) {
        wide_ = wide;
        render();
    }
    wide_ = wide;
}

void KitchenSummaryView::render() {
    rendered_ = true;
    auto *fresh = new QWidget(this);
    fresh->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *column = new QVBoxLayout(fresh);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(14);
    const KitchenSummary summary = kitchenSummary(orders_);

    auto *stats = new QBoxLayout(wide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    stats->setSpacing(wide_ ? 12 : 10);
    stats->addWidget(statCard(QStringLiteral("☰"), QString::number(summary.totalItems),
                              QStringLiteral("Total Items to Cook"), QColor::fromRgba(0xFF60A5FA), fresh),
                     1);
    stats->addWidget(statCard(QStringLiteral("🍲"), QString::number(summary.dishes.size()),
                              QStringLiteral("Unique Dishes"), QColor::fromRgba(0xFFFB923C), fresh),
                     1);
    stats->addWidget(statCard(QStringLiteral("🍽"), QString::number(summary.waitingLabels),
                              QStringLiteral("Tables / Parcels Waiting"), AppColors::neonGreen(), fresh),
                     1);
    column->addLayout(stats);

    if (summary.dishes.empty()) {
        auto *done = kitchenLabel(QStringLiteral("🎉\nAll caught up!"), 20, true, fresh);
        done->setAlignment(Qt::AlignCenter);
        auto *hint = kitchenLabel(QStringLiteral("No pending items to cook"), 13, false, fresh, kitchenDim());
        hint->setAlignment(Qt::AlignCenter);
        column->addSpacing(40);
        column->addWidget(done);
        column->addWidget(hint);
    } else {
        auto *panel = new QFrame(fresh);
        panel->setObjectName(QStringLiteral("summaryPanel"));
        panel->setStyleSheet(QStringLiteral("QFrame#summaryPanel{background:%1;border-radius:16px;border:1px solid "
                                            "rgba(255,255,255,0.06);}")
                                 .arg(kitchenCss(kitchenCard())));
        auto *rows = new QVBoxLayout(panel);
        rows->setContentsMargins(16, 14, 16, 14);
        rows->setSpacing(8);
        auto *heading = new QHBoxLayout;
        heading->addWidget(kitchenLabel(QStringLiteral("☷  BATCH COOKING SUMMARY"), 14, true, panel), 1);
        auto *tip = kitchenLabel(QStringLiteral("Cook same dishes together"), 12, false, panel, kitchenDim(), true);
        heading->addWidget(tip);
        rows->addLayout(heading);
        for (const SummaryDish &dish : summary.dishes) {
            auto *row = new QFrame(panel);
            row->setStyleSheet(QStringLiteral("QFrame{background:rgba(255,255,255,0.03);border-radius:10px;}"));
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(10, 8, 10, 8);
            auto *qty = kitchenLabel(QStringLiteral("%1×").arg(dish.quantity), 16, true, row, Qt::white);
            qty->setAlignment(Qt::AlignCenter);
            qty->setMinimumWidth(52);
            qty->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:10px;padding:6px;}")
                                   .arg(kitchenCss(AppColors::neonGreen())));
            h->addWidget(qty, 0, Qt::AlignTop);
            auto *col = new QVBoxLayout;
            col->setSpacing(2);
            auto *name = new QHBoxLayout;
            name->addWidget(kitchenLabel(QStringLiteral("●"), 10, false, row,
                                         dish.isVeg ? QColor::fromRgba(0xFF22C55E) : QColor::fromRgba(0xFFEF4444)));
            name->addWidget(kitchenLabel(dish.displayName, 15, true, row), 1);
            col->addLayout(name);
            auto *labels = kitchenLabel(dishLabelsLine(dish), 12, false, row, kitchenDim());
            labels->setMinimumWidth(40);
            col->addWidget(labels);
            if (!dish.notes.isEmpty()) {
                auto *chips = new QHBoxLayout;
                for (const QString &note : dish.notes.mid(0, 3)) {
                    auto *chip = kitchenLabel(note, 11, true, row, QColor::fromRgba(0xFFFCA5A5));
                    chip->setStyleSheet(
                        QStringLiteral("QLabel{background:rgba(239,68,68,0.2);color:#FCA5A5;"
                                       "border-radius:8px;padding:2px 8px;}"));
                    chips->addWidget(chip);
                }
                chips->addStretch(1);
                col->addLayout(chips);
            }
            h->addLayout(col, 1);
            rows->addWidget(row);
        }
        column->addWidget(panel);
    }
    column->addStretch(1);
    QWidget *old = takeWidget();
    setWidget(fresh);
    content_ = fresh;
    if (old) old->deleteLater();
}

}  // namespace features::kitchen

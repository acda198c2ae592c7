#include "features/waiter_tablet/shell/table_card.h"

#include "core/region/current/current_region.h"
#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/number_format.h"
#include "core/widgets/text_style.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/shell/table_card_model.h"
#include "features/waiter_tablet/tablet_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::waiter_tablet {

using waiter::TableStatus;

SeatCircle::SeatCircle(QString title, QString caption, QWidget *parent)
    : QAbstractButton(parent), title_(std::move(title)), caption_(std::move(caption)) {
    setCursor(Qt::PointingHandCursor);
}

void SeatCircle::setLook(QColor colour, bool busy) {
    if (colour == colour_ && busy == busy_) return;
    colour_ = std::move(colour);
    busy_ = busy;
    update();
}

void SeatCircle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = colour_;
    fill.setAlphaF(busy_ ? 0.18f : 0.06f);
    painter.setBrush(fill);
    painter.setPen(QPen(busy_ ? colour_ : AppColors::surfaceBorder(), busy_ ? 2 : 1));
    painter.drawEllipse(box);
    painter.setPen(busy_ ? colour_ : AppColors::textSecondary());
    QFont font = painter.font();
    font.setPixelSize(std::max(9, int(height() * 0.24)));
    font.setBold(true);
    painter.setFont(font);
    const QString title = title_.isEmpty() ? text() : title_;
    if (caption_.isEmpty()) {
        painter.drawText(box, Qt::AlignCenter, title);
    } else {
        painter.drawText(box.adjusted(0, 0, 0, -box.height() * 0.2), Qt::AlignCenter, title);
        font.setPixelSize(std::max(8, int(height() * 0.14)));
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(box.adjusted(0, box.height() * 0.35, 0, 0), Qt::AlignCenter, caption_);
    }
}

TableCard::TableCard(const waiter::TableSummary &summary, bool compact, QWidget *parent) : QFrame(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    auto *head = new QHBoxLayout;
    title_ = styledLabel(QString(), AppTypography::headingSmall(), this);
    status_ = styledLabel(QString(), AppTypography::label(), this);
    head->addWidget(title_);
    head->addStretch(1);
    head->addWidget(status_);
    layout->addLayout(head);
    auto *sub = new QHBoxLayout;
    QLabel *floor = styledLabel(QStringLiteral("MAIN FLOOR"), AppTypography::bodySmall(), this);
    floor->setProperty("tone", QStringLiteral("secondary"));
    select_ = styledLabel(QStringLiteral("Select Seat"), AppTypography::bodySmall(), this);
    select_->setProperty("tone", QStringLiteral("secondary"));
    sub->addWidget(floor);
    sub->addStretch(1);
    sub->addWidget(select_);
    layout->addLayout(sub);
    ring_ = new QWidget(this);
    layout->addWidget(ring_, 1);
    centre_ = new SeatCircle(QString(), QStringLiteral("Table"), ring_);
    connect(centre_, &QAbstractButton::clicked, this, [this] {
        haptics::selectionClick();
        if (onTap) onTap();
    });
    auto *stats = new QHBoxLayout;
    const QStringList captions{QStringLiteral("SEATS"), QStringLiteral("ACTIVE"), QStringLiteral("TOTAL")};
    for (int i = 0; i < 3; ++i) {
        auto *cell = new QVBoxLayout;
        stats_[i] = styledLabel(QString(), AppTypography::label(), this);
        stats_[i]->setAlignment(Qt::AlignCenter);
        QLabel *caption = styledLabel(captions.at(i), AppTypography::bodySmall(), this);
        caption->setAlignment(Qt::AlignCenter);
        cell->addWidget(stats_[i]);
        cell->addWidget(caption);
        stats->addLayout(cell, 1);
    }
    layout->addLayout(stats);
    button_ = new QPushButton(this);
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QPushButton::clicked, this, [this] {
        haptics::mediumImpact();
        if (onTap) onTap();
    });
    layout->addWidget(button_);
    setSummary(summary, compact);
}

void TableCard::setSummary(const waiter::TableSummary &summary, bool compact) {
    const bool seatsChanged = summary.totalSeats != summary_.totalSeats || seats_.empty();
    summary_ = summary;
    compact_ = compact;
    const int64_t number = summary_.number;
    setObjectName(names::tableCard(number));
    const QColor colour = tableStatusColour(summary_.status);
    setStyleSheet(QStringLiteral("features--waiter_tablet--TableCard{background:#F2FFFFFF;border:1px solid %1;"
                                 "border-top:4px solid %1;border-radius:16px;}")
                      .arg(colour.name()));
    title_->setText(QStringLiteral("Table %1").arg(paddedTable(number)));
    status_->setObjectName(names::tableStatus(number));
    status_->setText(QStringLiteral("● ") + tableStatusLabel(summary_.status));
    status_->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    select_->setVisible(!compact_);
    centre_->setObjectName(names::tableCentre(number));
    const bool tableBusy = summary_.status != TableStatus::free;
    centre_->setLook(tableBusy ? AppColors::blue() : AppColors::textMuted(), tableBusy);
    if (seatsChanged) {
        for (SeatCircle *seat : seats_) delete seat;
        seats_.clear();
        const int n = int(std::clamp<int64_t>(summary_.totalSeats, 2, 10));
        for (int i = 1; i <= n; ++i) {
            auto *seat = new SeatCircle(QStringLiteral("S%1").arg(i), QString(), ring_);
            connect(seat, &QAbstractButton::clicked, this, [this, i] {
                haptics::selectionClick();
                if (onSeatTap) onSeatTap(i);
            });
            seat->show();
            seats_.push_back(seat);
        }
    }
    centre_->setText(QStringLiteral("T%1").arg(number));
    centre_->update();
    for (std::size_t i = 0; i < seats_.size(); ++i) {
        const int64_t seat = int64_t(i) + 1;
        seats_[i]->setObjectName(names::tableSeat(number, seat));
        const auto found = summary_.seatStatuses.find(seat);
        const TableStatus status = found == summary_.seatStatuses.end() ? TableStatus::free : found->second;
        seats_[i]->setLook(status == TableStatus::free ? AppColors::textMuted() : tableStatusColour(status),
                           status != TableStatus::free);
    }
    stats_[0]->setText(QStringLiteral("%1").arg(summary_.totalSeats));
    stats_[1]->setText(QStringLiteral("%1").arg(summary_.occupiedCount));
    stats_[2]->setText(summary_.openValue ? wholeAmount(region::current(), *summary_.openValue) : QStringLiteral("—"));
    button_->setObjectName(names::tableButton(number));
    button_->setText(tableButtonText(summary_, compact_));
    button_->setFixedHeight(compact_ ? 38 : 42);
    const TableButton kind = tableButtonFor(summary_);
    if (kind == TableButton::viewBill) {
        button_->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:1.5px solid %2;"
                                              "border-radius:12px;font-weight:700;}")
                                   .arg(AppColors::textPrimary().name(), colour.name()));
    } else {
        button_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:12px;"
                                              "font-weight:800;}")
                                   .arg(AppColors::neonGreen().name()));
    }
    placeSeats();
}

void TableCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    placeSeats();
}

void TableCard::placeSeats() {
    const double side = std::min(ring_->width(), ring_->height());
    bool busy = false;
    for (const auto &[seat, status] : summary_.seatStatuses) busy = busy || seatPulses(status);
    const SeatRing ring = seatRing(side, summary_.totalSeats, busy);
    if (ring.seatCentres.empty()) return;
    const QPointF offset((ring_->width() - side) / 2, (ring_->height() - side) / 2);
    const int d = int(ring.seatDiameter);
    for (std::size_t i = 0; i < seats_.size() && i < ring.seatCentres.size(); ++i) {
        const QPointF c = ring.seatCentres[i] + offset;
        seats_[i]->setGeometry(int(c.x() - d / 2.0), int(c.y() - d / 2.0), d, d);
    }
    const int t = int(ring.tableDiameter);
    centre_->setGeometry(int(offset.x() + side / 2 - t / 2.0), int(offset.y() + side / 2 - t / 2.0), t, t);
}

}  // namespace features::waiter_tablet

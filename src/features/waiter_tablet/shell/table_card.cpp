/*
 * Shows one table of the floor as a card. The card paints its frame, texts and stats itself, while
 * the seats, the centre table and the foot button are child buttons with their own painting.
 * setSummary takes in the table's state, derives texts, colours and the button's kind through
 * table_card_model, then places the children and asks for a repaint. ringArea, placeParts and
 * paintEvent each work out heights from the same constants and the same button height, so they
 * have to change together. Taps leave through onSeatTap and onTap, which may be unset.
 */
#include "features/waiter_tablet/shell/table_card.h"

#include "core/region/region_config.h"
#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/number_format.h"
#include "core/widgets/pulse_clock.h"
#include "core/widgets/text_style.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/shell/table_card_model.h"
#include "features/waiter_tablet/taking/tablet_format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace features::waiter_tablet {

using waiter::TableStatus;

SeatCircle::SeatCircle(Kind kind, QString title, QWidget *parent)
    : QAbstractButton(parent), kind_(kind), title_(std::move(title)) {
    setCursor(Qt::PointingHandCursor);
}

void SeatCircle::setLook(QColor colour, bool busy) {
    // setSummary calls this for the centre and the seats on every update, so an unchanged look
    // returns without a repaint.
    if (colour == colour_ && busy == busy_) return;
    colour_ = std::move(colour);
    busy_ = busy;
    update();
}

void SeatCircle::setDiameter(int diameter) {
    if (diameter == diameter_) return;
    diameter_ = diameter;
    update();
}

void SeatCircle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle rests a little inside the widget, so the pulse has room to grow.
    const int side = diameter_ > 0 ? std::min({diameter_, width(), height()}) : std::min(width(), height());
    // The 2 leaves a pixel on either side for the half of a busy circle's pen that falls outside
    // the ellipse, and the division keeps room for the pulse. With a side of 55 the circle rests
    // at 53 / 1.06 = 50 and reaches 53 at full growth.
    const double rest = (side - 2) / (1 + kPulseGrowth);
    const double grow = 1 + pulse_.growth(kPulseGrowth, kPulseHalfPeriodMs);
    const double d = rest * grow;
    const QRectF box(QPointF(width() / 2.0 - d / 2, height() / 2.0 - d / 2), QSizeF(d, d));
    QColor fill = colour_;
    fill.setAlphaF(busy_ ? 0.18f : 0.06f);
    painter.setBrush(fill);
    // An idle circle takes the neutral border and ink, so the colour given to it shows in the
    // faint fill alone.
    painter.setPen(QPen(busy_ ? colour_ : AppColors::surfaceBorder(), busy_ ? 2 : 1));
    painter.drawEllipse(box);
    const QColor ink = busy_ ? colour_ : AppColors::textSecondary();
    painter.setPen(ink);
    // Seats are built with a fixed title. The centre table is built with an empty one and is named
    // through setText, since setSummary may bring another table number.
    const QString title = title_.isEmpty() ? text() : title_;
    QFont font = painter.font();
    font.setBold(true);
    if (kind_ == Kind::seat) {
        const Icon::Name icon = busy_ ? Icon::person : Icon::eventSeat;
        // Sizes follow the pulsing diameter, so icon and name grow with the circle: at d = 50 the
        // icon gets 16 and the name 11 pixels. The floor of 8 sets in for the icon below d = 25.
        painter.setFont(Icon::font(std::max(8, int(d * 0.32))));
        // Taking 28% of d off the bottom lifts the centre of the icon's box by 14%; the name's box
        // loses 40% at the top, so its centre drops by 20%.
        painter.drawText(box.adjusted(0, 0, 0, -d * 0.28), Qt::AlignCenter, Icon::glyph(icon));
        font.setPixelSize(std::max(8, int(d * 0.22)));
        painter.setFont(font);
        painter.drawText(box.adjusted(0, d * 0.4, 0, 0), Qt::AlignCenter, title);
        return;
    }
    // The centre table stacks three texts instead of two: the icon's box is centred 21% of d above
    // the middle, the title's 2% below it and the caption's 25% below it.
    painter.setFont(Icon::font(std::max(8, int(d * 0.32))));
    painter.drawText(box.adjusted(0, 0, 0, -d * 0.42), Qt::AlignCenter, Icon::glyph(Icon::tableRestaurant));
    font.setPixelSize(std::max(8, int(d * 0.14)));
    painter.setFont(font);
    painter.drawText(box.adjusted(0, d * 0.12, 0, -d * 0.08), Qt::AlignCenter, title);
    font.setPixelSize(std::max(7, int(d * 0.1)));
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(box.adjusted(0, d * 0.5, 0, 0), Qt::AlignCenter, QStringLiteral("Table"));
}

TableCardButton::TableCardButton(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
}

void TableCardButton::setKind(TableButton kind, QColor edge) {
    // With the same kind and edge the pulse is not touched, so a refresh of the summary leaves it
    // running as it was.
    if (kind == kind_ && edge == edge_) return;
    kind_ = kind;
    edge_ = std::move(edge);
    pulse_.set(kind_ == TableButton::serveNow);
    update();
}

void TableCardButton::setDrawnHeight(int height) {
    if (height == drawnHeight_) return;
    drawnHeight_ = height;
    update();
}

void TableCardButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At rest the button sits a little inside its area, so the pulse has room to grow.
    const int drawn = drawnHeight_ > 0 ? std::min(drawnHeight_, height()) : height();
    // A 38 high button in a 44 high widget starts 3 pixels down. The further pixel on each side
    // makes room for the outline's pen.
    const QRectF area = QRectF(0, (height() - drawn) / 2.0, width(), drawn).adjusted(1, 1, -1, -1);
    const double grow = pulse_.growth(kPulseGrowth, kPulseHalfPeriodMs);
    // At a growth of 0 the scale is 1 / 1.03, about 0.971, and at 0.03 it is 1, so the pulse
    // swells up to the area and not past it.
    const double scale = (1 + grow) / (1 + kPulseGrowth);
    const QSizeF size(area.width() * scale, area.height() * scale);
    const QRectF box(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    const bool outlined = kind_ == TableButton::viewBill;
    if (outlined) {
        painter.setBrush(Qt::white);
        painter.setPen(QPen(edge_, 1.5));
    } else {
        QLinearGradient accent(box.topLeft(), box.topRight());
        accent.setColorAt(0, AppColors::neonGreen());
        accent.setColorAt(1, AppColors::neonGreen().darker(115));
        painter.setBrush(accent);
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(box, 12, 12);

    QFont font = AppTypography::button().font();
    font.setWeight(outlined ? QFont::Bold : QFont::ExtraBold);
    const QColor ink = outlined ? AppColors::textPrimary() : QColor(Qt::white);
    const Icon::Name icon = kind_ == TableButton::serveNow  ? Icon::roomService
                            : kind_ == TableButton::viewBill ? Icon::arrowForward
                                                             : Icon::add;
    const int iconSize = 18;
    const int gap = 6;
    // The icon leads the words, except VIEW BILL's arrow, which follows "VIEW BILL" and comes
    // before the count of active seats.
    const QString label = text();
    // This searches for the separator that tableButtonText writes, so the two strings must stay
    // alike. "VIEW BILL  • 3 ACTIVE" splits at 9 into "VIEW BILL" and "  • 3 ACTIVE"; without the
    // separator the whole label goes before the arrow. The filled buttons take 0, which puts their
    // label after the icon.
    const qsizetype split = outlined ? label.indexOf(QStringLiteral("  •")) : 0;
    const QString before = split > 0 ? label.left(split) : (outlined ? label : QString());
    const QString after = split > 0 ? label.mid(split) : (outlined ? QString() : label);
    const QFontMetrics metrics(font);
    // An empty part adds neither width nor gap, so the icon and the words are centred as one row.
    // NEW ORDER at 80 pixels wide gives 0 + 18 + 86 = 104, and the row starts 52 left of the
    // centre.
    const int beforeWidth = before.isEmpty() ? 0 : metrics.horizontalAdvance(before) + gap;
    const int afterWidth = after.isEmpty() ? 0 : metrics.horizontalAdvance(after) + gap;
    double x = box.center().x() - (beforeWidth + iconSize + afterWidth) / 2.0;
    painter.setPen(ink);
    painter.setFont(font);
    painter.drawText(QRectF(x, box.top(), beforeWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter, before);
    x += beforeWidth;
    painter.setFont(Icon::font(iconSize));
    painter.drawText(QRectF(x, box.center().y() - iconSize / 2.0, iconSize, iconSize), Qt::AlignCenter,
                     Icon::glyph(icon));
    x += iconSize + gap;
    painter.setFont(font);
    painter.drawText(QRectF(x, box.top(), afterWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter, after);
}

namespace {

// The card's measures in pixels, shared by ringArea, placeParts and paintEvent; kTop is the margin
// at the foot as well.
constexpr int kSide = 12;
constexpr int kTop = 10;
constexpr int kHeadHeight = 24;
constexpr int kSubHeight = 18;
constexpr int kStatsHeight = 38;
constexpr int kGap = 4;
// The least height of the foot button's widget and the least side of the centre table's. Seats do
// not use it: their widgets are as large as the ring's seat diameter.
constexpr int kTouchSide = 44;

void drawText(QPainter &painter, const QRect &box, int flags, const QString &text, const TextStyle &style,
              const QColor &colour) {
    painter.setFont(style.font());
    painter.setPen(colour);
    painter.drawText(box, flags, text);
}

}  // namespace

// `region` is kept by reference, so it has to outlive the card.
TableCard::TableCard(const waiter::TableSummary &summary, bool compact, const RegionConfig &region, QWidget *parent)
    : QFrame(parent), region_(region) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    centre_ = new SeatCircle(SeatCircle::Kind::table, QString(), this);
    connect(centre_, &QAbstractButton::clicked, this, [this] {
        haptics::selectionClick();
        if (onTap) onTap();
    });
    button_ = new TableCardButton(this);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        haptics::mediumImpact();
        if (onTap) onTap();
    });
    // The centre and the button must exist by now, because setSummary names, colours and places
    // them.
    setSummary(summary, compact);
}

void TableCard::setSummary(const waiter::TableSummary &summary, bool compact) {
    // Compared before summary_ is overwritten. The test for an empty list makes the first call
    // build the seats even if the count equals the one in a default summary.
    const bool seatsChanged = summary.totalSeats != summary_.totalSeats || seats_.empty();
    summary_ = summary;
    compact_ = compact;
    const int64_t number = summary_.number;
    setObjectName(names::tableCard(number));
    colour_ = tableStatusColour(summary_.status);
    title_ = QStringLiteral("Table %1").arg(paddedTable(number));
    status_ = (live_ ? QStringLiteral("● ") : QStringLiteral("○ ")) + tableStatusLabel(summary_.status);
    // The spoken form leaves out the dot and says "last known" in words, since a dashed edge and a
    // hollow dot cannot be read out.
    setAccessibleName(title_ + QStringLiteral(", ") + tableStatusLabel(summary_.status) +
                      (live_ ? QString() : QStringLiteral(", last known")));
    centre_->setObjectName(names::tableCentre(number));
    const bool tableBusy = summary_.status != TableStatus::free;
    // The centre tells only free from not free, in muted or blue; the exact status is left to the
    // stripe, the label and the seats.
    centre_->setLook(tableBusy ? AppColors::blue() : AppColors::textMuted(), tableBusy);
    if (seatsChanged) {
        // The card owns the seats as their parent, and deleting a child removes it from there. The
        // vector holds plain pointers, so it is emptied right after.
        for (SeatCircle *seat : seats_) delete seat;
        seats_.clear();
        // The same limits as in seatRing, so every circle gets a place on the ring: a table for 1
        // shows 2 circles and a table for 14 shows 10, while the stats row still gives the real
        // number.
        const int n = int(std::clamp<int64_t>(summary_.totalSeats, 2, 10));
        for (int i = 1; i <= n; ++i) {
            auto *seat = new SeatCircle(SeatCircle::Kind::seat, QStringLiteral("S%1").arg(i), this);
            connect(seat, &QAbstractButton::clicked, this, [this, i] {
                haptics::selectionClick();
                if (onSeatTap) onSeatTap(i);
            });
            // A child added to a parent that is already visible stays hidden until it is shown.
            seat->show();
            seats_.push_back(seat);
        }
    }
    centre_->setText(QStringLiteral("T%1").arg(number));
    centre_->update();
    for (std::size_t i = 0; i < seats_.size(); ++i) {
        const int64_t seat = int64_t(i) + 1;
        // The names are set on every call, because kept seats may now belong to another table
        // number.
        seats_[i]->setObjectName(names::tableSeat(number, seat));
        // Statuses are keyed by seat number from 1, so index 0 looks up seat 1. A seat with no
        // entry counts as free, and a free seat is drawn muted instead of in the green that
        // tableStatusColour gives that status.
        const auto found = summary_.seatStatuses.find(seat);
        const TableStatus status = found == summary_.seatStatuses.end() ? TableStatus::free : found->second;
        seats_[i]->setLook(status == TableStatus::free ? AppColors::textMuted() : tableStatusColour(status),
                           status != TableStatus::free);
        seats_[i]->setPulsing(seatPulses(status));
    }
    stats_[0] = QStringLiteral("%1").arg(summary_.totalSeats);
    stats_[1] = QStringLiteral("%1").arg(summary_.occupiedCount);
    // An open value that is not set shows a dash; a set value of zero is still written as an
    // amount.
    stats_[2] = summary_.openValue ? wholeAmount(region_, *summary_.openValue) : QStringLiteral("—");
    button_->setObjectName(names::tableButton(number));
    button_->setText(tableButtonText(summary_, compact_));
    button_->setKind(tableButtonFor(summary_), colour_);
    // A change of compact_ alters the button's height and a new seat count alters the ring, yet
    // neither brings a resize event, so the children are placed here too.
    placeParts();
    update();
}

void TableCard::setLive(bool live) {
    if (live == live_) return;
    live_ = live;
    // The dot and the accessible name depend on live_ and are built in setSummary, so the stored
    // summary is applied again. Its seat count equals itself, which keeps the existing seats.
    setSummary(summary_, compact_);
}

void TableCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    placeParts();
}

QRect TableCard::ringArea() const {
    const int buttonHeight = compact_ ? 38 : 42;
    const int top = kTop + kHeadHeight + kSubHeight + kGap;
    // Counts up from the foot: margin, button, gap, stats, gap. A full card 300 high has its top
    // at 56 and its bottom at 300 - 10 - 42 - 4 - 38 - 4 = 202, which leaves 146 for the ring. A
    // card too low for it gets a height of 0.
    const int bottom = height() - kTop - buttonHeight - kGap - kStatsHeight - kGap;
    return QRect(kSide, top, width() - 2 * kSide, std::max(0, bottom - top));
}

void TableCard::placeParts() {
    // The button is drawn 42 high (38 on a compact card) and answers a finger over 44.
    const int buttonHeight = compact_ ? 38 : 42;
    const int target = std::max(buttonHeight, kTouchSide);
    button_->setDrawnHeight(buttonHeight);
    // The extra touch height is split evenly above and below, so the drawn button keeps its place:
    // 38 in a target of 44 moves the widget up by 3.
    button_->setGeometry(kSide, height() - kTop - buttonHeight - (target - buttonHeight) / 2, width() - 2 * kSide,
                         target);
    const QRect area = ringArea();
    const double side = std::min(area.width(), area.height());
    bool busy = false;
    // Busy means pulsing here; a seat that is only occupied, served or reserved does not count.
    for (const auto &[seat, status] : summary_.seatStatuses) busy = busy || seatPulses(status);
    const SeatRing ring = seatRing(side, summary_.totalSeats, busy);
    // With no room for a ring, the seats and the centre keep the geometry they had.
    if (ring.seatCentres.empty()) return;
    const QPointF offset(area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2);
    const int d = int(ring.seatDiameter);
    for (std::size_t i = 0; i < seats_.size() && i < ring.seatCentres.size(); ++i) {
        const QPointF c = ring.seatCentres[i] + offset;
        seats_[i]->setGeometry(int(c.x() - d / 2.0), int(c.y() - d / 2.0), d, d);
    }
    // The centre table is drawn at its own diameter and answers a finger over at least 44.
    const int t = int(ring.tableDiameter);
    // The seats are created after the centre and so lie above it: where its wider reach overlaps a
    // seat, the tap goes to the seat.
    const int reach = std::max(t, kTouchSide);
    centre_->setDiameter(t);
    centre_->setGeometry(int(offset.x() + side / 2 - reach / 2.0), int(offset.y() + side / 2 - reach / 2.0), reach,
                         reach);
}

void TableCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card: translucent white, a thin edge and a thick top stripe in the table's colour.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The half pixel taken off `outer` puts the one pixel edge on whole pixels inside the widget.
    QPainterPath card;
    card.addRoundedRect(outer, 16, 16);
    painter.fillPath(card, QColor(255, 255, 255, 0xF2));
    painter.setPen(QPen(colour_, 1, live_ ? Qt::SolidLine : Qt::DashLine));
    painter.drawPath(card);
    painter.save();
    // The stripe is a plain rectangle, so the clip cuts it to the rounded corners; restore lifts
    // the clip before the texts are drawn.
    painter.setClipPath(card);
    painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), 4), colour_);
    painter.restore();

    const int inner = width() - 2 * kSide;
    const QRect head(kSide, kTop, inner, kHeadHeight);
    drawText(painter, head, Qt::AlignLeft | Qt::AlignVCenter, title_, AppTypography::headingSmall(),
             AppColors::textPrimary());
    // The status takes what the title leaves. A compact card leaves its subtitle's right free, so a
    // status too long to stand beside the title ("● AVAILABLE" on a phone) moves down there whole,
    // and the fixed subtitle gives way to it; only what fits nowhere is shortened with an ellipsis.
    const QRect sub(kSide, kTop + kHeadHeight, inner, kSubHeight);
    const int titleWidth = QFontMetrics(AppTypography::headingSmall().font()).horizontalAdvance(title_) + 8;
    const QFontMetrics statusMetrics(AppTypography::label().font());
    const int statusWidth = statusMetrics.horizontalAdvance(status_) + 2;  // the ellipsis test rounds up
    QRect statusBox = head.adjusted(titleWidth, 0, 0, 0);
    const bool statusBelow = compact_ && statusWidth > statusBox.width();
    // With an inner width of 150, a title box of 98 and a status of 82, the 52 left in the head
    // are too few. The status then takes the right 82 of the subtitle row, and the floor name
    // keeps 150 - 88 = 62.
    if (statusBelow) statusBox = sub.adjusted(std::max(0, inner - statusWidth), 0, 0, 0);
    const QString status = statusMetrics.elidedText(status_, Qt::ElideRight, statusBox.width());
    drawText(painter, statusBox, Qt::AlignRight | Qt::AlignVCenter, status, AppTypography::label(), colour_);
    const QRect floorBox = statusBelow ? sub.adjusted(0, 0, -(statusBox.width() + 6), 0) : sub;
    const QString floor = QFontMetrics(AppTypography::bodySmall().font())
                              .elidedText(QStringLiteral("MAIN FLOOR"), Qt::ElideRight, floorBox.width());
    drawText(painter, floorBox, Qt::AlignLeft | Qt::AlignVCenter, floor, AppTypography::bodySmall(),
             AppColors::textSecondary());
    if (!compact_)
        drawText(painter, sub, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Select Seat"),
                 AppTypography::bodySmall(), AppColors::textSecondary());

    static const QString kCaptions[] = {QStringLiteral("SEATS"), QStringLiteral("ACTIVE"), QStringLiteral("TOTAL")};
    const int buttonHeight = compact_ ? 38 : 42;
    // The same sum as in ringArea, whose bottom edge lies kGap above this line.
    const int statsTop = height() - kTop - buttonHeight - kGap - kStatsHeight;
    // Whole pixels only: an inner width of 176 gives cells of 58 and leaves 2 unused at the right.
    const int cell = inner / 3;
    for (int i = 0; i < 3; ++i) {
        const QRect value(kSide + i * cell, statsTop, cell, kStatsHeight / 2);
        const QRect caption(kSide + i * cell, statsTop + kStatsHeight / 2, cell, kStatsHeight / 2);
        drawText(painter, value, Qt::AlignCenter, stats_[i], AppTypography::label(), AppColors::textSecondary());
        drawText(painter, caption, Qt::AlignCenter, kCaptions[i], AppTypography::bodySmall(),
                 AppColors::textSecondary());
    }
}

}  // namespace features::waiter_tablet

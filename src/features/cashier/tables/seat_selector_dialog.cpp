/*
 * Lays out one table's seats as round tiles on a ring about a centre tile, and turns the tile
 * pressed into the map the dialog closes with. The constructor does all the work: seatRing gives
 * the sizes and positions, the occupied set settles each tile's look, and the click handlers build
 * their answer through seatAnswer. Nothing is repainted afterwards, so the looks stay as they were
 * at opening.
 */
#include "features/cashier/tables/seat_selector_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/text_style.h"
#include "features/cashier/tables/object_names.h"
#include "features/cashier/tables/table_selector_model.h"
#include "features/waiter/tables/floor_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace features::cashier {

using features::waiter::FloorTile;

namespace {

constexpr int kDialogWidth = 380;
constexpr int kDialogPadding = 48;

QVariantMap seatAnswer(int64_t seat, bool manage = false) {
    // The cast picks a type QVariant has a constructor for; int64_t is plain long on some
    // platforms, which would be ambiguous.
    QVariantMap answer{{QStringLiteral("seat"), qlonglong(seat)}};
    // The key is left out for a plain tap, and a reader's toBool on the missing value gives false.
    if (manage) answer.insert(QStringLiteral("manage"), true);
    return answer;
}

}  // namespace

SeatSelectorDialog::SeatSelectorDialog(const RestaurantTable &table, std::set<int64_t> occupiedSeats,
                                       int shorterScreenSide)
    : DialogRoute(QString(), true) {
    setObjectName(names::kSeatSelector);
    setMaxWidth(kDialogWidth);
    titleLabel()->hide();

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(Icon::label(Icon::tableRestaurant, AppColors::neonGreen(), 22));
    QLabel *name = styledLabel(tableTitle(table), AppTypography::headingSmall());
    titleRow->addWidget(name, 1);
    QLabel *select = styledLabel(QStringLiteral("Select Seat"), AppTypography::bodySmall());
    select->setProperty("tone", QStringLiteral("secondary"));
    titleRow->addWidget(select);
    body()->addLayout(titleRow);

    // The ring may be at most 380 - 48 = 332 wide here, and the shorter screen side can make it
    // smaller.
    const SeatRing ring = seatRing(shorterScreenSide, kDialogWidth - kDialogPadding, table.seatCount);
    auto *square = new QWidget;
    const int side = int(std::lround(ring.side));
    square->setFixedSize(side, side);

    auto *centre = new FloorTile(QStringLiteral("T%1").arg(table.number), QStringLiteral("Table"), square);
    centre->setObjectName(names::kSeatSelectorTable);
    centre->setShape(FloorTile::Shape::circle);
    centre->setGlyph(Icon::tableRestaurant);
    const int centreSize = int(std::lround(ring.centreSize));
    centre->setFixedSize(centreSize, centreSize);
    centre->move((side - centreSize) / 2, (side - centreSize) / 2);
    // Seat 0 in the set stands for the whole table, so it colours the centre and no seat on the
    // ring.
    if (occupiedSeats.contains(0)) centre->setLook(FloorTile::Look::wholeTable);
    connect(centre, &QAbstractButton::clicked, this, [this] { close(seatAnswer(0)); });

    const int seatSize = int(std::lround(ring.seatSize));
    // Seats count from 1 while seatCentres counts from 0, hence the i - 1 below.
    for (int64_t i = 1; i <= int64_t(ring.seatCentres.size()); ++i) {
        const bool occupied = occupiedSeats.contains(i);
        auto *seat = new FloorTile(QStringLiteral("S%1").arg(i), QString(), square);
        seat->setObjectName(names::selectorSeat(i));
        seat->setShape(FloorTile::Shape::circle);
        seat->setGlyph(occupied ? Icon::person : Icon::chair);
        seat->setLook(occupied ? FloorTile::Look::green : FloorTile::Look::plain);
        seat->setFixedSize(seatSize, seatSize);
        const QPointF at = ring.seatCentres[std::size_t(i - 1)];
        // The ring gives the middle of a seat but move wants its top left corner: a centre at x =
        // 100 with a seat size of 44 puts the tile at 78.
        seat->move(int(std::lround(at.x() - ring.seatSize / 2)), int(std::lround(at.y() - ring.seatSize / 2)));
        connect(seat, &QAbstractButton::clicked, this, [this, i] { close(seatAnswer(i)); });
        // Connected for occupied seats only, so a long press on a free seat closes nothing.
        if (occupied) connect(seat, &FloorTile::longPressed, this, [this, i] { close(seatAnswer(i, true)); });
    }
    body()->addWidget(square, 0, Qt::AlignHCenter);
}

}  // namespace features::cashier

#pragma once

// The table card's geometry and words: the seat ring, the grid by width, the status look and
// the bottom button.

#include "features/waiter/tables/floor_model.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

namespace features::waiter_tablet {

struct SeatRing {
    double seatDiameter = 0;
    double tableDiameter = 0;
    double radius = 0;
    std::vector<QPointF> seatCentres;  // seat 1 first, at the top, then clockwise
};
// The ring in a square of side `side` centred at (side/2, side/2); empty when side <= 0.
SeatRing seatRing(double side, int64_t totalSeats, bool anySeatBusy);

struct GridShape {
    int columns = 2;
    int spacing = 10;
    int inset = 12;
    double aspect = 0.62;  // width : height
    bool compact = true;
};
GridShape gridShapeFor(int width);

QString tableStatusLabel(waiter::TableStatus status);
QColor tableStatusColour(waiter::TableStatus status);
// Seats pulse while their order is running, cooking or ready.
bool seatPulses(waiter::TableStatus status);

enum class TableButton { serveNow, viewBill, newOrder };
TableButton tableButtonFor(const waiter::TableSummary &summary);
QString tableButtonText(const waiter::TableSummary &summary, bool compact);

}  // namespace features::waiter_tablet

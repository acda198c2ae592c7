/*
 * Reads the kitchen display's visible controls into tickets and presses their buttons by place.
 * Counting and pressing both go through boardTickets, which scans the board afresh on each call,
 * so neither works from an outdated reading.
 */
#include "steps/kitchen_board.h"

#include "driver/device.h"
#include "driver/wait.h"

#include "features/kitchen/object_names.h"

#include <algorithm>

namespace e2e {

namespace kitchen = features::kitchen::names;

QList<BoardTicket> boardTickets(Device &display) {
    QList<BoardTicket> tickets;
    int actions = 0;
    // A ticket lists its title before its action button.
    for (const Control &c : display.controls()) {
        if (!c.visible) continue;
        if (c.name == kitchen::ticketTitle) {
            tickets.append({c.text, {}, -1});
        } else if (c.name == kitchen::ticketAction) {
            // Only the first button after a title belongs to the ticket, but every visible action
            // button is counted, since click takes its place among them all. A ticket without a
            // button keeps -1.
            if (!tickets.isEmpty() && tickets.last().actionIndex < 0) {
                tickets.last().action = c.text;
                tickets.last().actionIndex = actions;
            }
            ++actions;
        }
    }
    return tickets;
}

int ticketsTitled(Device &display, const QString &title) {
    const QList<BoardTicket> tickets = boardTickets(display);
    return int(std::count_if(tickets.begin(), tickets.end(), [&](const BoardTicket &t) { return t.title == title; }));
}

void pressEveryTicket(Device &display, const QString &title, const QString &action) {
    const auto waiting = [&] {
        QList<BoardTicket> found;
        for (const BoardTicket &t : boardTickets(display))
            if (t.title == title && t.action.contains(action)) found.append(t);
        return found;
    };
    // A press can shift the buttons' places, so the board is read again before the next. Two
    // matching tickets go 2, 1, 0; with none, nothing is pressed.
    for (QList<BoardTicket> left = waiting(); !left.isEmpty(); left = waiting()) {
        display.click(kitchen::ticketAction, left.first().actionIndex);
        const qsizetype before = left.size();
        if (!waitUntil([&] { return waiting().size() < before; }, Device::kWaitMs))
            throw DriverError(
                QStringLiteral("the kitchen display's \"%1\" on %2 did not move the ticket on").arg(action, title));
    }
}

}  // namespace e2e

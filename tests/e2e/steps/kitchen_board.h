#pragma once

#include <QList>
#include <QString>

namespace e2e {

class Device;

// A ticket on the kitchen display's board: its title ("TABLE 1", "PARCEL · Counter") and its
// action button, by the button's place among the visible ones.
struct BoardTicket {
    QString title;
    QString action;
    int actionIndex = -1;
};

QList<BoardTicket> boardTickets(Device &display);
int ticketsTitled(Device &display, const QString &title);
// Presses the action of every ticket titled `title` whose action starts with `action`, one at a
// time, each time waiting until the ticket has moved on; DriverError when one does not.
void pressEveryTicket(Device &display, const QString &title, const QString &action);

}  // namespace e2e

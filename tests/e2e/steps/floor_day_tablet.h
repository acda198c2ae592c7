#pragma once

#include "steps/owner_cloud.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace testing_support {
class LoopbackPrinter;
}

namespace e2e {

class DayRun;
class Device;

// What a waiter's tablet does the same way in every step of the floor.

struct StaffMember;

// On the staff sign-in: the role's tab, the mobile and the PIN typed; waits for `home`.
void signInStaff(Device &device, const QString &tab, const StaffMember &member, const QString &home);

// From the floor: the order screen of a seat, as a Dining order (the type stays from the last
// order otherwise).
void openSeatForDining(Device &waiter, int table, int seat);

// On the order screen: searches the menu for `dish` and taps ADD on its one card; `size` picks a
// row of the size picker when the dish has sizes. The search stays open.
void addOnTablet(Device &waiter, const QString &dish, int size = -1);

// On the cart review: the note of line `index`.
void noteOnReviewLine(Device &waiter, int index, const QString &note);

// On the order screen: PARCEL, and the name the kitchen calls out.
void startParcel(Device &waiter, const QString &name);

// On the order screen: the voice tab records a note from the stand-in microphone (a small MPEG-4
// audio file the test puts in the device's folder) for over a second, stops, and taps SEND TO
// KITCHEN; the cart review opens with the note.
void recordVoiceNoteAndReview(Device &waiter);

// The voice note chips the kitchen display shows on its tickets.
int voiceChips(Device &display);

// From the order screen or the order-sent screen back to the floor.
void backToTheFloor(Device &waiter);

// From the floor: the table bills sheet of `table`, and closing it again.
void openTableBills(Device &waiter, int table);
void closeTableBills(Device &waiter);

// The number on the till's kitchen pill (the orders on the kitchen's board).
int tillKitchenCount(Device &till);

// On the floor: the profile sheet's Wi-Fi printer is the loopback printer.
void connectTabletPrinter(Device &waiter, testing_support::LoopbackPrinter &printer);

// Runs `tap` and times the kitchen display and the till until each count has gone up: the
// figures go into the report as "`what`: tap to the kitchen display .. ms, to the till .. ms";
// DriverError when either does not show it within a second.
void tapReachesKitchenAndTill(DayRun &run, const std::function<void()> &tap, const std::function<int()> &onDisplay,
                              const std::function<int()> &onTill, const QString &what);

// Waits until `done` holds; the milliseconds since `timer` started, or DriverError(`what`).
qint64 reachedAfter(const QElapsedTimer &timer, const std::function<bool()> &done, const QString &what);

// The kitchen orders of one table and seat as the cloud holds them, oldest first.
QList<QVariantMap> seatOrders(const CloudDocuments &orders, int table, int seat);

}  // namespace e2e

/*
 * Drives a waiter's tablet through its screens by object name, and measures how soon a round shows
 * elsewhere. The helpers chain by screen: openSeatForDining leads from the floor to a seat's order
 * screen, addOnTablet and startParcel work there, noteOnReviewLine needs the open cart review, and
 * backToTheFloor closes the circle. Most of them end by waiting for the screen or text the next
 * one needs, so callers can string them together without pauses. seatOrders and reachedAfter touch
 * no screen; they filter cloud documents and wait on a condition.
 */
#include "steps/floor_day_tablet.h"

#include "driver/day_run.h"
#include "driver/device.h"
#include "driver/wait.h"

#include "steps/day_steps.h"

#include "features/signin/object_names.h"
#include "features/waiter/object_names.h"
#include "features/waiter_tablet/object_names.h"
#include "support/loopback_printer.h"

#include <QFile>

#include <algorithm>

namespace e2e {

namespace tablet = features::waiter_tablet::names;

void signInStaff(Device &device, const QString &tab, const StaffMember &member, const QString &home) {
    device.click(QStringLiteral("login.tab.") + tab);
    device.type(features::signin::names::kLoginMobile, member.mobile);
    device.type(features::signin::names::kLoginPins, member.pin);
    // No submit button is tapped: once the PIN is typed, `home` has to appear by itself.
    device.waitFor(home);
}

void openSeatForDining(Device &waiter, int table, int seat) {
    if (!waiter.isShown(tablet::kWaiterShell)) backToTheFloor(waiter);
    waiter.click(tablet::tableSeat(table, seat));
    // Confirms the right seat's screen is open before the order type is tapped.
    waiter.waitForText(tablet::kOrderSubtitle, QStringLiteral("SEAT %1").arg(seat));
    waiter.click(tablet::kOrderMenuDining);
}

void addOnTablet(Device &waiter, const QString &dish, int size) {
    // The search stays open between calls, so a second dish finds the field already there. Ctrl+A
    // selects the previous search text and typing replaces it.
    if (!waiter.isShown(tablet::kOrderSearchField)) waiter.click(tablet::kOrderSearchOpen);
    waiter.key(QStringLiteral("Ctrl+A"), tablet::kOrderSearchField);
    waiter.type(tablet::kOrderSearchField, dish);
    QList<Control> adds;
    if (!waitUntil(
            [&] {
                // The list narrows while the text is typed, so it is read until exactly one add
                // button and one card are left. A name that matches two dishes never gets there
                // and ends in the error with the count.
                adds = waiter.shownStartingWith(QStringLiteral("orderMenu.add."));
                return adds.size() == 1 && waiter.shownStartingWith(QStringLiteral("orderMenu.card.")).size() == 1;
            },
            Device::kWaitMs))
        throw DriverError(QStringLiteral("%1: the search for \"%2\" shows %3 dishes to add, not one")
                              .arg(waiter.name(), dish)
                              .arg(adds.size()));
    // The part after the prefix is the dish's id: "orderMenu.add.x7" gives "x7", which names the
    // card to watch below.
    const QString id = adds.first().name.mid(QStringLiteral("orderMenu.add.").size());
    waiter.click(adds.first().name);
    // Rows count from 0, so -1, the default, means a dish without a size picker.
    if (size >= 0) {
        waiter.click(tablet::variationRow(size));
        waiter.waitGone(tablet::kVariationPicker);
    }
    // Returning before the card says so could let the caller open a cart that lacks the dish.
    waiter.waitForText(tablet::menuCard(id), QStringLiteral("in cart"));
}

void noteOnReviewLine(Device &waiter, int index, const QString &note) {
    waiter.click(tablet::reviewNote(index));
    waiter.type(features::waiter::names::kAddNoteField, note);
    waiter.click(features::waiter::names::kAddNoteOk);
    waiter.waitGone(features::waiter::names::kAddNote);
}

void startParcel(Device &waiter, const QString &name) {
    waiter.click(tablet::kOrderMenuParcel);
    waiter.type(tablet::kParcelName, name);
    waiter.click(tablet::kParcelSave);
    waiter.waitGone(tablet::kParcelDialog);
    waiter.waitGone(QStringLiteral("overlayHost"));  // the dialog's fade takes taps until it ends
}

void recordVoiceNoteAndReview(Device &waiter) {
    // An MPEG-4 audio header and a little body: what the cloud stores and the kitchen links to.
    QFile microphone(waiter.voiceRecordingFile());
    // Truncate drops what an earlier recording left in the same file.
    if (!microphone.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DriverError(QStringLiteral("no stand-in recording for %1: %2").arg(waiter.name(), microphone.errorString()));
    // The length 16 is given because the header starts with zero bytes, at which a plain C string
    // would end. The literal is split after \x18 because the "f" of "ftyp" is a hex digit and
    // would otherwise be read as part of the escape. With the body the file has 16 + 2048 = 2064
    // bytes.
    microphone.write(QByteArray("\0\0\0\x18" "ftypM4A \0\0\0\0", 16) + QByteArray(2048, 'a'));
    microphone.close();
    // The tab starts recording as it opens; a note under 400 ms would be refused.
    waiter.click(tablet::kOrderTabVoice);
    // The counter at 00:01 means that a full second was recorded, well over the 400 ms.
    waiter.waitForText(tablet::kVoiceStatus, QStringLiteral("Recording… 00:01"));
    waiter.click(tablet::kVoiceMic);
    waiter.waitForText(tablet::kVoiceStatus, QStringLiteral("Voice note ready"));
    waiter.click(tablet::kVoiceSend);
    waiter.waitFor(tablet::kCartReview);
    waiter.waitFor(tablet::kCartReviewVoice);
}

int voiceChips(Device &display) {
    return int(display.shownStartingWith(QStringLiteral("voiceNotePlayer")).size());
}

void backToTheFloor(Device &waiter) {
    // The order-sent screen leads to the order screen first, and the steps below start from there.
    if (waiter.isShown(tablet::kOrderSuccess)) waiter.click(tablet::kOrderSuccessMenu);
    waiter.waitFor(tablet::kOrderTaking);
    // With the search open, the first tap on back only closes it; a second one leaves the order
    // screen.
    if (waiter.isShown(tablet::kOrderSearchField)) waiter.click(tablet::kOrderBack);  // closes the search
    waiter.click(tablet::kOrderBack);
    waiter.waitFor(tablet::kWaiterShell);
}

void openTableBills(Device &waiter, int table) {
    if (!waiter.isShown(tablet::kWaiterShell)) backToTheFloor(waiter);
    waiter.click(tablet::tableButton(table));
    waiter.waitFor(tablet::kTableBills);
}

void closeTableBills(Device &waiter) {
    waiter.key(QStringLiteral("Escape"));
    waiter.waitGone(tablet::kTableBills);
}

int tillKitchenCount(Device &till) {
    const auto pill = till.control(QStringLiteral("cashier.pill.orders"));
    // A pill that is absent, or whose text is not a number, counts as 0.
    return pill ? pill->text.toInt() : 0;
}

void connectTabletPrinter(Device &waiter, testing_support::LoopbackPrinter &printer) {
    waiter.click(tablet::kHeaderProfile);
    waiter.click(QStringLiteral("profileSheet.wifiPrinter"));
    waiter.key(QStringLiteral("Ctrl+A"), QStringLiteral("wifiPrinter.address"));
    waiter.type(QStringLiteral("wifiPrinter.address"), printer.host());
    waiter.key(QStringLiteral("Ctrl+A"), QStringLiteral("wifiPrinter.port"));
    waiter.type(QStringLiteral("wifiPrinter.port"), QString::number(printer.port()));
    waiter.click(QStringLiteral("wifiPrinter.connect"));
    waiter.waitGone(QStringLiteral("wifiPrinter"));
    // The sheet naming the printer's host shows that the connection was taken over; only then is
    // it closed.
    waiter.waitForText(QStringLiteral("profileSheet.printerStatus"), printer.host());
    waiter.click(QStringLiteral("profileSheet.cancel"));
    waiter.waitGone(QStringLiteral("profileSheet"));
}

void tapReachesKitchenAndTill(DayRun &run, const std::function<void()> &tap, const std::function<int()> &onDisplay,
                              const std::function<int()> &onTill, const QString &what) {
    // Both counts are taken before the tap, as the caller's round is recognised only by a rise.
    const int displayBefore = onDisplay();
    const int tillBefore = onTill();
    QElapsedTimer timer;
    timer.start();
    tap();
    // Polled in turn: the first to show it stops its clock.
    qint64 displayMs = -1, tillMs = -1;
    // The result of the wait is not needed: a time still at -1 afterwards says which of the two
    // never showed the round.
    waitUntil(
        [&] {
            if (displayMs < 0 && onDisplay() > displayBefore) displayMs = timer.elapsed();
            if (tillMs < 0 && onTill() > tillBefore) tillMs = timer.elapsed();
            return displayMs >= 0 && tillMs >= 0;
        },
        Device::kWaitMs);
    if (displayMs < 0 || tillMs < 0)
        throw DriverError(QStringLiteral("%1 reached %2").arg(what, displayMs < 0 ? QStringLiteral("no kitchen display")
                                                                                 : QStringLiteral("the kitchen, not the till")));
    // Reported before the limit is checked, so a round that is too slow still leaves its figures.
    // 400 ms and 1000 ms pass, 1001 ms fails.
    run.figure(QStringLiteral("%1: tap to the kitchen display %2 ms, to the till %3 ms").arg(what).arg(displayMs).arg(tillMs));
    if (displayMs > 1000 || tillMs > 1000)
        throw DriverError(QStringLiteral("%1 took %2 ms to the kitchen display and %3 ms to the till, not within a second")
                              .arg(what)
                              .arg(displayMs)
                              .arg(tillMs));
}

qint64 reachedAfter(const QElapsedTimer &timer, const std::function<bool()> &done, const QString &what) {
    if (!waitUntil(done, Device::kWaitMs)) throw DriverError(what);
    return timer.elapsed();
}

QList<QVariantMap> seatOrders(const CloudDocuments &orders, int table, int seat) {
    QList<QVariantMap> found;
    for (const auto &doc : orders)
        if (doc.second.value(QStringLiteral("tableNumber")).toInt() == table &&
            doc.second.value(QStringLiteral("seatNumber")).toInt() == seat)
            found.append(doc.second);
    // Sorting by id, compared as text, gives callers that use first() and last() an order that
    // does not depend on how the documents arrived.
    std::sort(found.begin(), found.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("id")).toString() < b.value(QStringLiteral("id")).toString();
    });
    return found;
}

}  // namespace e2e

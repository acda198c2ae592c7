// The second day's kitchen stock: the kitchen display asks for onions and paneer; the owner's phone
// and the till both hold the two requests and answer each on both at once (fulfil the onions,
// reject the paneer): each request is answered once and the onions leave the stock once.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/books_day_steps.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/inventory/object_names.h"
#include "features/kitchen/object_names.h"

#include <QElapsedTimer>

namespace e2e {

namespace stock = features::inventory::names;
namespace kitchen = features::kitchen::names;

namespace {

// Both names come from the purchase constants, so the lookup in the stock follows any change made
// there. The step titles spell out the items and quantities themselves and have to be changed by
// hand.
const QString kFulfilled = kDrawerPurchase.item;  // onions
const QString kRejected = kCreditPurchase.item;   // paneer
const QString kFulfilledQty = QStringLiteral("3");
const QString kRejectedQty = QStringLiteral("1");

// Returns the stock item's id by exact name. The id names the display's quantity field and is what
// a request refers to, so an absent item throws here rather than leading to a control that does
// not exist.
QString itemId(const CloudDocuments &items, const QString &name) {
    for (const auto &doc : items)
        if (doc.second.value(QStringLiteral("name")).toString() == name) return doc.first;
    throw DriverError(QStringLiteral("the cloud's stock has no %1").arg(name));
}

// The request of the item, by id; empty when there is none.
QString requestOf(const CloudDocuments &requests, const QString &item) {
    // Matches on the item alone, whatever the request's status, and takes the first one found; the
    // scenario therefore counts on one request per item.
    for (const auto &doc : requests)
        if (doc.second.value(QStringLiteral("itemId")).toString() == item) return doc.first;
    return QString();
}

// Returns once the requests screen is up, so a caller can look for the cards straight away.
void openRequests(Device &device) {
    openSettingsPage(device, QStringLiteral("/settings/inventory"));
    device.click(stock::requests);
    device.waitFor(stock::requestsScreen);
}

}  // namespace

// The first step leaves both desks on the requests screen with the two cards showing; the second
// starts from exactly that state, and finally takes both desks off the screen again.
void kitchenRequestsStock(DayRun &run) {
    // These two hold the ids of the requests, not of the stock items; the first step fills them in
    // and the second builds the card names from them.
    QString onions;
    QString paneer;
    run.step(QStringLiteral("kitchen: the display asks for 3 onions and 1 paneer; the owner's phone and the till both "
                            "list the two requests"),
             [&] {
                 const CloudDocuments items = ownerCloud(run).documents(QStringLiteral("inventory"));
                 const QString onionsItem = itemId(items, kFulfilled);
                 const QString paneerItem = itemId(items, kRejected);
                 Device &display = run.kitchen();
                 display.click(kitchen::requestStock);
                 display.type(stock::kitchenQty(onionsItem), kFulfilledQty);
                 display.type(stock::kitchenQty(paneerItem), kRejectedQty);
                 // The button counts items, not units: 3 onions and 1 paneer make 4 units but show
                 // "(2)". Waiting for it makes sure both quantities were taken in before sending.
                 display.waitForText(stock::kitchenSend, QStringLiteral("(2)"));
                 display.click(stock::kitchenSend);
                 display.waitGone(stock::kitchenRequest);
                 // The wait asks for both requests, since one may reach the cloud before the
                 // other.
                 const CloudDocuments requests =
                     ownerDocumentsUntil(run, QStringLiteral("inventory_requests"), [&](const CloudDocuments &docs) {
                         return !requestOf(docs, onionsItem).isEmpty() && !requestOf(docs, paneerItem).isEmpty();
                     });
                 onions = requestOf(requests, onionsItem);
                 paneer = requestOf(requests, paneerItem);
                 if (onions.isEmpty() || paneer.isEmpty())
                     throw DriverError(QStringLiteral("the kitchen's requests did not reach the cloud"));
                 // Each desk must show the very buttons tapped in the next step. If one desk were
                 // still without them, there would be no simultaneous answer to test.
                 for (Device *desk : {&run.owner(), &run.till()}) {
                     openRequests(*desk);
                     desk->waitFor(stock::requestCard(onions) + QStringLiteral(".fulfil"));
                     desk->waitFor(stock::requestCard(paneer) + QStringLiteral(".reject"));
                 }
             });
    run.step(QStringLiteral("the owner's phone and the till fulfil the onions at once, then reject the paneer at once: "
                            "each is answered once and the onions leave the stock once"),
             [&] {
                 Device &phone = run.owner();
                 Device &till = run.till();
                 QElapsedTimer answered;
                 answered.start();
                 // Both taps go in one call, while each desk still offers the button. Tapped one
                 // after the other, the first answer could remove the button from the second desk
                 // before its turn.
                 Device::tapTogether({{&phone, stock::requestCard(onions) + QStringLiteral(".fulfil")},
                                      {&till, stock::requestCard(onions) + QStringLiteral(".fulfil")}});
                 // Reads a request's status by its id; an id not in the list gives an empty
                 // string, which equals neither answer.
                 const auto status = [&](const CloudDocuments &docs, const QString &id) {
                     for (const auto &doc : docs)
                         if (doc.first == id) return doc.second.value(QStringLiteral("status")).toString();
                     return QString();
                 };
                 ownerDocumentsUntil(run, QStringLiteral("inventory_requests"), [&](const CloudDocuments &docs) {
                     return status(docs, onions) == QLatin1String("fulfilled");
                 });
                 // The card's button has to go from both desks, including the one whose answer
                 // came second; the time noted below runs from the taps to this point.
                 for (Device *desk : {&phone, &till}) desk->waitGone(stock::requestCard(onions) + QStringLiteral(".fulfil"));
                 run.figure(QStringLiteral("stock request: fulfil on two desks to gone from both %1 ms").arg(answered.elapsed()));
                 Device::tapTogether({{&phone, stock::requestCard(paneer) + QStringLiteral(".reject")},
                                      {&till, stock::requestCard(paneer) + QStringLiteral(".reject")}});
                 // This later list is kept, because it is used to check both requests at the end.
                 const CloudDocuments requests =
                     ownerDocumentsUntil(run, QStringLiteral("inventory_requests"), [&](const CloudDocuments &docs) {
                         return status(docs, paneer) == QLatin1String("rejected");
                     });
                 for (Device *desk : {&phone, &till}) desk->waitGone(stock::requestCard(paneer) + QStringLiteral(".reject"));
                 // The onions are checked again after the paneer's answer, so a status changed
                 // since the first wait would show.
                 if (status(requests, onions) != QLatin1String("fulfilled") ||
                     status(requests, paneer) != QLatin1String("rejected"))
                     throw DriverError(QStringLiteral("the onions' request is %1 and the paneer's %2")
                                           .arg(status(requests, onions), status(requests, paneer)));
                 pump(2'000);  // a second answer's stock move would have landed by now
                 // Each movement whose source is "request" adds 1, and those from other sources
                 // add 0. The fulfilled onions should give 1 and the rejected paneer none: a total
                 // of 0 means the stock never moved, 2 that both desks' answers moved it or the
                 // rejection did too.
                 int moves = 0;
                 for (const auto &doc : ownerCloud(run).documents(QStringLiteral("inventory_movements")))
                     moves += doc.second.value(QStringLiteral("source")).toString() == QLatin1String("request");
                 if (moves != 1)
                     throw DriverError(QStringLiteral("the one fulfilled request moved the stock %1 times").arg(moves));
                 // Both desks go back from the requests screen, so later steps do not start on it.
                 for (Device *desk : {&phone, &till}) {
                     desk->click(QStringLiteral("settingsPage.back"));
                     desk->waitGone(stock::requestsScreen);
                 }
             });
}

}  // namespace e2e

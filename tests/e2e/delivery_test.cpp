// The delivery desk across real processes on zerbano-cloud: the owner's phone, the owner's till
// (the shop's kitchen-ticket printer on the loopback printer) and a second till of the same
// one-counter restaurant, each with its own data folder and boxes, and web orders placed by
// zerbano-customer-site. A web order opens the accept sheet on both tills and the phone; ACCEPT on
// till 1 closes the others and prints one kitchen ticket; a web pickup collected and billed on
// till 2 while the owner's till runs, and a web delivery a rider brought back with cash, each end
// with exactly one live bill in the cloud and in every device's box. A rider's phone signs in by
// mobile and PIN, claims a counter cash-on-delivery order with the PIN from its printed kitchen
// ticket, swipes it through its stages and takes the customer's code and cash; the till follows
// and verifies the cash, on till 2 too, which empties the rider's cash to deposit, and the order's
// bill carries the cash in the owner's box. Then the first web order, ready, rings the rider's
// alert; ACCEPT claims it and the rider delivers it for cash: one live bill on every device again.
// The ordering site runs on UTC, as a hosted site does, while the restaurant keeps India's clock:
// the accept sheet shows the order as just placed, the delivery's bill is dated today and the
// day's lists and dashboard count it; and a customer who calls off an order already out with a
// rider is heard at the desk with the reason.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/customer_site_tool.h"
#include "steps/day_steps.h"
#include "steps/kitchen_board.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"

#include "cloud/auth/identity_tokens.h"
#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"
#include "core/database/database_service.h"
#include "features/businesses/object_names.h"
#include "features/delivery/object_names.h"
#include "features/rider/object_names.h"
#include "features/signin/object_names.h"
#include "models/waiter_order.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace e2e {
namespace {

namespace desk = features::delivery::names;
namespace signin = features::signin::names;
namespace businesses = features::businesses::names;
namespace rider = features::rider::names;

// Typed into the owner's staff form, then used for the rider's sign-in. The name is compared later
// with the one the cloud puts on a claimed order.
const StaffMember kRider{QStringLiteral("Bala Murugan"), QStringLiteral("9000000005"), QStringLiteral("5678")};

// The ordering site places a web order; its id.
QString placeWebOrder(DayRun &run, const QStringList &extra) {
    // Each web order is two Paneer Tikka at 280, so 560 before any delivery charge. The customer's
    // name comes back in the kitchen ticket's title and in the cancel step. `extra` goes last and
    // adds flags such as --pickup.
    return customerSite(run, QString(), QStringList{QStringLiteral("--customer"), QStringLiteral("Asha"), QStringLiteral("--phone"),
                                    QStringLiteral("9845012345"), QStringLiteral("--address"),
                                    QStringLiteral("12 Lake Road"), QStringLiteral("--item"),
                                    QStringLiteral("Paneer Tikka=280x2")} +
                            extra);
}

// What a rider's phone writes of an order: `change` applied to it as it stands in the cloud.
void riderWrites(DayRun &run, const QString &orderId, const std::function<void(WaiterOrder &)> &change) {
    // Orders lie under the owner's uid in the cloud, so the path written below and the token both
    // use it, though the order itself names a rider.
    const QString uid = ownerUid(run);
    // Read afresh, so that the whole order written back below holds what the tills have changed so
    // far.
    const QVariantMap data = ownerCloud(run).document(QStringLiteral("waiter_orders/") + orderId);
    WaiterOrder order = WaiterOrder::fromMap(data);
    order.id = orderId;
    // A made-up rider, not the one who signs in on the phone. The cash step near the end tells the
    // two apart by this id.
    order.assignedDeliveryBoyId = QStringLiteral("rider-web");
    order.assignedDeliveryBoyName = QStringLiteral("Kiran");
    // Runs after the rider's fields are set, so a change could still replace them.
    change(order);
    const QVariantMap delivered = order.toMap();
    cloud::NetworkOptions options;
    QUrl socket(run.cloud().url());
    // The same host and port as the cloud's web address, but over a WebSocket.
    socket.setScheme(QStringLiteral("ws"));
    options.url = socket;
    // The token is minted here with the cloud's own secret, so no sign-in is needed for this link.
    auto link = std::make_shared<cloud::NetworkTransport>(
        options, cloud::auth::IdentityTokens(run.cloud().secret()).mintIdToken(uid, {}));
    cloud::Firestore db = cloud::Firestore::connect(link, QString());
    link->start();
    // The write waits for the connection, so a cloud that cannot be reached is reported as such
    // and not as a failed write.
    if (!waitUntil([&] { return link->isOnline(); }, 20'000)) throw DriverError(QStringLiteral("no cloud for the rider"));
    bool done = false;
    std::optional<QString> failure;
    // The lambda captures nothing: what the coroutine needs is passed in and kept in its own
    // frame. The results go out through pointers to locals of riderWrites().
    auto write = [](cloud::DocumentReference doc, QVariantMap fields, bool *done,
                    std::optional<QString> *failure) -> QCoro::Task<> {
        // An error is turned into text here, and `done` is set on both paths, so a refused write
        // ends the wait at once instead of running into the time limit.
        try {
            // Merged: fields of the stored document that the map does not name are kept.
            co_await doc.set(fields, cloud::SetOptions::merge());
        } catch (const std::exception &e) {
            *failure = QString::fromUtf8(e.what());
        }
        *done = true;
    };
    // The task object is held in a variable so that it lives while the loop below waits for it.
    auto writing = write(db.doc(QStringLiteral("restaurants/%1/waiter_orders/%2").arg(uid, orderId)), delivered, &done,
                         &failure);
    // The result is not needed: `done` still being false tells of a time-out.
    waitUntil([&] { return done; }, 20'000);
    // Stopped before the outcome is looked at, so the link is closed on failure too.
    link->stop();
    if (!done || failure) throw DriverError(QStringLiteral("the rider's write was not made: %1").arg(failure.value_or("time-out")));
}

// What the rider's phone writes once the customer has paid: the order delivered with its cash.
void riderDeliversWithCash(DayRun &run, const QString &orderId) {
    riderWrites(run, orderId, [](WaiterOrder &order) {
        // Delivery charge plus price times quantity of each item: two at 280 with no charge give
        // 560. The collected amount has to match what the order costs.
        double amount = order.deliveryCharge;
        for (const WaiterOrderItem &item : order.items) amount += item.price * double(item.quantity);
        order.status = OrderStatus::delivered;
        order.deliveredAt = DateTime::now();
        order.paymentMethod = QStringLiteral("Cash");
        order.collectedAmount = amount;
    });
}

// The accept sheet's clock line of an order placed a moment ago: "just now" or a minute or two,
// never the hours between the site's clock and the restaurant's.
void placedJustNow(Device &desk) {
    const QString placed = desk.text(desk::kAcceptPlaced);
    // A line that starts with "Placed " and names no waiting time passes. With one, 2 minutes
    // passes and 3 throws; an order misread by India's 5:30 offset would be 330 minutes out.
    static const QRegularExpression waiting(QStringLiteral("waiting (\\d+) min"));
    const auto m = waiting.match(placed);
    if (!placed.startsWith(QStringLiteral("Placed ")) || (m.hasMatch() && m.captured(1).toInt() > 2))
        throw DriverError(QStringLiteral("%1's accept sheet says \"%2\" of an order placed just now").arg(desk.name(), placed));
}

// The cloud's live bills of one kitchen order.
int liveCloudBills(DayRun &run, const QString &orderId) {
    int live = 0;
    // Each bill adds 1 or 0. One without an isCancelled field reads as false and so counts as
    // live.
    for (const auto &doc : ownerCloud(run).documents(QStringLiteral("bills")))
        live += doc.second.value(QStringLiteral("kitchenOrderId")).toString() == orderId &&
                !doc.second.value(QStringLiteral("isCancelled")).toBool();
    return live;
}

// A stopped device's own boxes, opened in this process (a box takes a file lock).
class DeviceBoxes {
public:
    // The process must have been stopped first, since it holds the lock on its boxes; the check
    // gives a clear error instead of a failed open.
    explicit DeviceBoxes(Device &device) {
        if (device.running()) throw DriverError(device.name() + QStringLiteral(" still holds its boxes"));
        // Opens the boxes from the device's own two folders, so what is read is what that device
        // stored and not the cloud's state.
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{device.dataFolder(), device.documentsFolder()}));
    }
    // DatabaseService is one per process: the boxes of one device must be closed before those of
    // the next can be opened.
    ~DeviceBoxes() { DatabaseService::shutdown(); }
    // A copy would shut the database down a second time.
    DeviceBoxes(const DeviceBoxes &) = delete;
    DeviceBoxes &operator=(const DeviceBoxes &) = delete;

    // Reads whichever boxes are open at the moment, so a DeviceBoxes object must be alive when it
    // is called.
    static int liveBills(const QString &orderId) {
        int live = 0;
        for (const auto &bill : DatabaseService::billsBox().values())
            live += bill->kitchenOrderId == orderId && !bill->isCancelled;
        return live;
    }
};

void bothTillsAndThePhoneOpenTheSheet(const std::vector<Device *> &desks) {
    // Waits for the button to be enabled and not merely shown, so that a click right after it
    // counts.
    for (Device *desk : desks) desk->waitFor(desk::kAcceptAccept, [](const Control &c) { return c.enabled; });
}

TEST(DeliveryDesk, TwoTillsAndTheOwnersPhoneOneTicketAndOneBillPerWebOrderOnEveryDevice) {
    // The steps report failure by throwing DriverError, which skips the rest of the day; the
    // handler at the end turns it into a test failure.
    try {
        DayRun run(QStringLiteral("delivery"), QString());
        // Unix limits the length of a socket's path to about a hundred bytes, which a short folder
        // under /tmp leaves room for. Declared before the devices that use it, so it is removed
        // after them.
        QTemporaryDir sockets(QStringLiteral("/tmp/zerbano-e2e-XXXXXX"));
        QFile(sockets.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A second till with a data folder of its own on the same cloud, so that what the two
        // tills share has to travel through the cloud.
        Device till2(Device::Options{QStringLiteral("till2"), {}, QDir(run.folder()).filePath(QStringLiteral("till2")),
                                     sockets.path(), run.cloud().url(), QSize(1280, 800)});
        // The phone is started with --form mobile and a phone-sized window. It shares the cloud
        // with the tills but not their data folder.
        Device phone(Device::Options{QStringLiteral("rider"), {QStringLiteral("--form"), QStringLiteral("mobile")},
                                     QDir(run.folder()).filePath(QStringLiteral("rider")), sockets.path(),
                                     run.cloud().url(), QSize(393, 851)});
        Device &till = run.till();
        Device &owner = run.owner();

        run.step(QStringLiteral("the owner's phone and both tills start"), [&] {
            // Start calls come first and the waits after, so no device's start has to wait for
            // another's login screen.
            for (Device *d : {&owner, &till, &till2, &run.kitchen(), &phone}) d->start();
            phone.waitFor(signin::kLoginSubmit);
            owner.waitFor(signin::kLoginSubmit);
            run.kitchen().waitFor(signin::kLoginSubmit);
            // A till starts on its pairing screen, not on the login form, so a different control
            // is waited for.
            for (Device *d : {&till, &till2})
                d->waitFor(signin::kWindowsSubmit, [](const Control &c) { return c.enabled; });
        });
        ownerSignsIn(run);
        ownerOnboards(run);
        ownerSetsUpTheRestaurant(run);
        // The rider must exist before the phone can sign in with this mobile and PIN.
        run.step(QStringLiteral("owner adds a rider with a PIN"), [&] {
            openSettingsPage(owner, QStringLiteral("/settings/staff"));
            owner.click(QStringLiteral("staffList.add"));
            owner.type(QStringLiteral("staffForm.name"), kRider.name);
            owner.type(QStringLiteral("staffForm.mobile"), kRider.mobile);
            owner.type(QStringLiteral("staffForm.pin"), kRider.pin);
            owner.click(QStringLiteral("staffForm.role.4"));  // delivery
            owner.click(QStringLiteral("staffForm.save"));
            // The form goes away once the entry is saved; going on earlier could leave it over the
            // next page.
            owner.waitGone(QStringLiteral("staffForm"));
        });
        // The owner makes the code first, as the argument is worked out before tillPairs() runs.
        tillPairs(run, ownerMakesPairingCode(run));
        tillAddsThePrinter(run);
        kitchenSignsIn(run);
        tillOpensTheShift(run);
        run.step(QStringLiteral("the second till pairs with another code from the owner"), [&] {
            // The owner is still on the businesses page of the first code.
            owner.click(businesses::kMyBusinessesPair);
            // The control is waited for until its text starts with WIN-, so a dialog still without
            // its code is not read too early.
            const QString code2 = owner
                                      .waitFor(businesses::kPairingCode,
                                               [](const Control &c) { return c.text.startsWith(QLatin1String("WIN-")); })
                                      .text;
            owner.click(businesses::kPairingDone);
            owner.waitGone(businesses::kPairingDialog);
            till2.type(signin::kWindowsCode, code2);
            till2.click(signin::kWindowsSubmit);
            // Reaching the dashboard is the proof that the code was accepted.
            till2.waitFor(QStringLiteral("dashboard"));
        });
        // The devices that must open and close the accept sheet together. The order matters
        // little, but the last step goes through the same list to check the boxes.
        const std::vector<Device *> desks{&till, &till2, &owner};

        // Kept outside the steps: this order stays with the kitchen through most of the day, and
        // the rider delivers it near the end.
        QString id;
        run.step(QStringLiteral("a web order opens the accept sheet on both tills and the phone; ACCEPT on till 1 "
                                "closes the others and prints one kitchen ticket"),
                 [&] {
                     // Counted before the order is placed, so a ticket printed early is not
                     // missed.
                     const int before = run.printer().finished();
                     id = placeWebOrder(run, {});
                     bothTillsAndThePhoneOpenTheSheet(desks);
                     for (Device *d : desks) placedJustNow(*d);
                     // One till accepts; the sheet must then go on the other two without a touch.
                     till.click(desk::kAcceptAccept);
                     for (Device *d : desks) d->waitGone(desk::kAcceptSheet);
                     // Waits for the first ticket. Whether a second one comes is settled by the
                     // pause below, as more than one cannot be ruled out by waiting for the first.
                     if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
                         throw DriverError(QStringLiteral("the accepted order's ticket reached no printer"));
                     pump(4'000);  // time for any other device to print it too
                     // Exactly one more than before: 2 means another device printed the same
                     // order.
                     if (run.printer().finished() != before + 1)
                         throw DriverError(QStringLiteral("%1 tickets for one order").arg(run.printer().finished() - before));
                     // The ticket writes the dish in capitals with its quantity in front.
                     if (!run.printer().jobs().last().contains("2x   PANEER TIKKA"))
                         throw DriverError(QStringLiteral("the printed job is not the order's kitchen ticket"));
                     // After ACCEPT the order's status in the cloud is "placed", the state in
                     // which the kitchen has it.
                     if (ownerCloud(run).document(QStringLiteral("waiter_orders/") + id).value("status") != QVariant("placed"))
                         throw DriverError(QStringLiteral("the accepted order is not with the kitchen"));
                 });

        QString pickup;
        run.step(QStringLiteral("a web pickup is collected and billed on till 2 while the owner's till runs"), [&] {
            pickup = placeWebOrder(run, {QStringLiteral("--pickup")});
            bothTillsAndThePhoneOpenTheSheet(desks);
            till.click(desk::kAcceptAccept);
            for (Device *d : desks) d->waitGone(desk::kAcceptSheet);
            // The desk's search takes the order number, while the rows and bills are matched by
            // the order's id.
            const QString number = ownerCloud(run).document(QStringLiteral("waiter_orders/") + pickup).value("orderNumber").toString();
            // The kitchen cooks it and marks it ready.
            QString title;
            // The result is dropped because an empty title says the same, and the error below can
            // then list the titles that were on the board.
            waitUntil(
                [&] {
                    for (const BoardTicket &t : boardTickets(run.kitchen()))
                        if (t.title.contains(QStringLiteral("PICKUP"), Qt::CaseInsensitive)) title = t.title;
                    return !title.isEmpty();
                },
                Device::kWaitMs);
            if (title.isEmpty()) {
                QStringList titles;
                for (const BoardTicket &t : boardTickets(run.kitchen())) titles << t.title;
                throw DriverError(QStringLiteral("no pickup ticket on the kitchen display: ") + titles.join(", "));
            }
            // The ticket has to be started before it can be marked ready, and the settle button on
            // till 2 is waited for after that.
            pressEveryTicket(run.kitchen(), title, QStringLiteral("START COOKING"));
            pressEveryTicket(run.kitchen(), title, QStringLiteral("MARK READY"));
            openTab(till2, QStringLiteral("cashier"));
            till2.click(QStringLiteral("cashier.pill.deliveries"));
            till2.click(desk::kOrdersAll);
            till2.type(desk::kOrdersSearch, number);
            // The search leaves the wanted row on the list; waiting for it by id makes sure that
            // the settle button pressed next belongs to this order.
            till2.waitFor(desk::deliveryRow(pickup));
            till2.waitFor(desk::kRowSettle, [](const Control &c) { return c.enabled; });
            till2.click(desk::kRowSettle);
            till2.click(desk::pickupPayMethod(QStringLiteral("Cash")));
            // Waits until a bill of this order is in the cloud. It may be followed by another,
            // which is why the count is taken only after the pause.
            const CloudDocuments bills = ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &docs) {
                for (const auto &d : docs)
                    if (d.second.value(QStringLiteral("kitchenOrderId")).toString() == pickup) return true;
                return false;
            });
            (void)bills;
            pump(5'000);  // the owner's till and phone see it delivered and would bill it now
            // Two would mean that another device billed the order as well; none, that the bill was
            // cancelled.
            if (const int live = liveCloudBills(run, pickup); live != 1)
                throw DriverError(QStringLiteral("the cloud holds %1 live bills of the pickup").arg(live));
        });

        QString delivered;
        run.step(QStringLiteral("a web delivery a rider brought back with cash is billed once by the owner's devices"), [&] {
            delivered = placeWebOrder(run, {});
            bothTillsAndThePhoneOpenTheSheet(desks);
            till.click(desk::kAcceptAccept);
            for (Device *d : desks) d->waitGone(desk::kAcceptSheet);
            // The order jumps from accepted to delivered without the kitchen or the phone. Nobody
            // presses settle here, so the bill has to come from the owner's running devices.
            riderDeliversWithCash(run, delivered);
            ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &docs) {
                for (const auto &d : docs)
                    if (d.second.value(QStringLiteral("kitchenOrderId")).toString() == delivered) return true;
                return false;
            });
            // Several devices see the delivery and could each make a bill; the pause gives a
            // second one time to arrive.
            pump(5'000);
            if (const int live = liveCloudBills(run, delivered); live != 1)
                throw DriverError(QStringLiteral("the cloud holds %1 live bills of the delivery").arg(live));
            // Dated today on the restaurant's clock, though the site that took it runs on UTC.
            QString billNumber;
            for (const auto &doc : ownerCloud(run).documents(QStringLiteral("bills"))) {
                if (doc.second.value(QStringLiteral("kitchenOrderId")).toString() != delivered) continue;
                billNumber = doc.second.value(QStringLiteral("billNumber")).toString();
                const auto at = DateTime::tryParse(doc.second.value(QStringLiteral("dateTime")).toString());
                // Today runs from its first moment up to, but not including, the first moment of
                // tomorrow: a bill at 00:00 today passes and one at 00:00 tomorrow does not. A
                // date that cannot be read fails as well.
                const DateTime today = DateTime::now().toLocal().startOfDay();
                if (!at || at->toLocal().isBefore(today) || !at->toLocal().isBefore(today.addDays(1)))
                    throw DriverError(QStringLiteral("the delivery's bill %1 is dated %2, not today")
                                          .arg(billNumber, doc.second.value(QStringLiteral("dateTime")).toString()));
            }
            // The day's lists and figures count it: the desk's "All orders" and the day's dashboard.
            const QString number =
                ownerCloud(run).document(QStringLiteral("waiter_orders/") + delivered).value("orderNumber").toString();
            openTab(till, QStringLiteral("cashier"));
            till.click(QStringLiteral("cashier.pill.deliveries"));
            till.click(desk::kOrdersAll);
            till.type(desk::kOrdersSearch, number);
            till.waitFor(desk::deliveryRow(delivered));
            // Closes the sheet, which has to be gone before another tab is opened.
            till.key(QStringLiteral("Escape"), desk::kOrdersSearch);
            till.waitGone(desk::kOrdersSheet);
            openTab(till, QStringLiteral("dashboard"));
            // The dashboard's row is named by the bill number found above, so it is this very bill
            // that is counted and not just any.
            till.waitFor(QStringLiteral("dashboard.bill.") + billNumber);
        });

        run.step(QStringLiteral("the customer calls off an order already out with a rider: every desk says so, with why"),
                 [&] {
                     const QString gone = placeWebOrder(run, {});
                     bothTillsAndThePhoneOpenTheSheet(desks);
                     till.click(desk::kAcceptAccept);
                     for (Device *d : desks) d->waitGone(desk::kAcceptSheet);
                     // Written straight to the cloud by the made-up rider, so the order is out
                     // without the kitchen having cooked it.
                     riderWrites(run, gone, [](WaiterOrder &order) {
                         order.status = OrderStatus::outForDelivery;
                         order.pickedUpAt = DateTime::now();
                     });
                     // The cancel must meet an order that is already out, so this state is
                     // confirmed in the cloud first.
                     if (!waitUntil([&] { return ownerCloud(run).document(QStringLiteral("waiter_orders/") + gone)
                                                     .value("status") == QVariant("outForDelivery"); },
                                    Device::kWaitMs))
                         throw DriverError(QStringLiteral("the order never went out"));
                     pump(2'000);  // the desks see it out
                     const QString number =
                         ownerCloud(run).document(QStringLiteral("waiter_orders/") + gone).value("orderNumber").toString();
                     // Calls the order off from the customer's side, under the same name it was
                     // placed with.
                     customerSite(run, QStringLiteral("cancel"),
                                  {QStringLiteral("--order"), gone, QStringLiteral("--customer"), QStringLiteral("Asha"),
                                   QStringLiteral("--reason"), QStringLiteral("Ordered twice")});
                     // The message names the order's number and repeats the reason word for word,
                     // so both have to reach each desk.
                     const QString said =
                         QStringLiteral("Order #%1 cancelled by the customer: Ordered twice").arg(number);
                     for (Device *d : desks) d->waitForText(QStringLiteral("snackBar.text"), said);
                 });

        // The id of the counter's cash-on-delivery order, found through its printed PIN and used
        // by the steps that follow.
        QString cod;
        run.step(QStringLiteral("the rider signs in on the phone and lands on the Orders tab"), [&] {
            phone.click(QStringLiteral("login.tab.delivery"));
            phone.type(signin::kLoginMobile, kRider.mobile);
            // No button is pressed after the PIN: the last digit signs the rider in.
            phone.type(signin::kLoginPins, kRider.pin);
            phone.waitFor(rider::kShell);
            phone.waitForText(rider::kShellTitle, QStringLiteral("Deliveries"));
        });
        // Read from the printed ticket and not from the cloud, as the rider gets it from paper
        // too.
        QString pin;
        run.step(QStringLiteral("till: a cash-on-delivery order goes to the kitchen; its ticket carries the pickup PIN"), [&] {
            openTab(till, QStringLiteral("cashier"));
            // Delivery asks for the customer first.
            till.click(QStringLiteral("cashier.pill.delivery"));
            till.type(QStringLiteral("deliveryDialog.phone"), QStringLiteral("9845099999"));
            till.type(QStringLiteral("deliveryDialog.name"), QStringLiteral("Meera"));
            till.type(QStringLiteral("deliveryDialog.address"), QStringLiteral("7 Hill Street"));
            till.click(QStringLiteral("deliveryDialog.save"));
            till.waitGone(QStringLiteral("deliveryDialog"));
            till.type(QStringLiteral("cashier.search"), QStringLiteral("Paneer"));
            till.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
            till.waitFor(QStringLiteral("cashier.line.0"));
            // Jobs printed earlier in the day may carry a PIN too, so the search starts after
            // them.
            const int before = int(run.printer().jobs().size());
            till.click(QStringLiteral("cashier.printBill"));
            // Exactly as printed, with two spaces, and the four digits captured.
            static const QRegularExpression printed(QStringLiteral("PICKUP PIN  (\\d{4})"));
            if (!waitUntil(
                    [&] {
                        const QList<QByteArray> jobs = run.printer().jobs();
                        for (qsizetype i = before; i < jobs.size(); ++i)
                            if (const auto m = printed.match(QString::fromLatin1(jobs.at(i))); m.hasMatch()) pin = m.captured(1);
                        return !pin.isEmpty();
                    },
                    Device::kWaitMs))
                throw DriverError(QStringLiteral("no kitchen ticket with a pickup PIN was printed"));
            // Looks the PIN up among the cloud's orders to get the order's id. The wait covers a
            // ticket that is printed before the order has reached the cloud.
            for (const auto &doc : ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [&](const CloudDocuments &docs) {
                     for (const auto &d : docs)
                         if (d.second.value(QStringLiteral("pickupPin")).toString() == pin) return true;
                     return false;
                 }))
                if (doc.second.value(QStringLiteral("pickupPin")).toString() == pin) cod = doc.first;
            // An empty id would make later waits look for a row that cannot exist; this says
            // plainly what went wrong.
            if (cod.isEmpty()) throw DriverError(QStringLiteral("the printed PIN is on no order"));
        });
        run.step(QStringLiteral("the kitchen readies it; the rider goes online and claims it with the ticket's PIN"), [&] {
            const QString title = QStringLiteral("DELIVERY · Meera");
            // Exactly one ticket: a second one for the same customer would make the presses below
            // hit both.
            if (!waitUntil([&] { return ticketsTitled(run.kitchen(), title) == 1; }, Device::kWaitMs))
                throw DriverError(QStringLiteral("the kitchen display shows no ticket of the order"));
            pressEveryTicket(run.kitchen(), title, QStringLiteral("START COOKING"));
            pressEveryTicket(run.kitchen(), title, QStringLiteral("MARK READY"));
            // The rider goes online first, and then the waiting card is looked for.
            phone.click(rider::kOnlineSwitch);
            phone.waitForText(rider::kOnlineTitle, QStringLiteral("You're Online"));
            phone.waitFor(rider::waitingCard(cod));
            // The order's own card: other orders wait in the list too.
            int claim = -1;
            int claims = 0;
            bool inCard = false;
            // The claim buttons of the cards share one name and are clicked by their position
            // among the shown ones. The controls are walked in order: a card's name switches
            // `inCard` on or off, and each claim button is counted. If two buttons stand before
            // the wanted card's, `claims` is 2 on reaching it and button 2 is clicked.
            for (const Control &c : phone.shownStartingWith(QStringLiteral("riderShell."))) {
                // The rider's own cards switch `inCard` off as well, so that a button after one of
                // them is not taken for the waiting card's.
                if (c.name.startsWith(QStringLiteral("riderShell.waiting.")) || c.name.startsWith(QStringLiteral("riderShell.mine.")))
                    inCard = c.name == rider::waitingCard(cod);
                if (c.name == rider::kCardClaim) {
                    if (inCard && claim < 0) claim = claims;
                    ++claims;
                }
            }
            if (claim < 0) throw DriverError(QStringLiteral("the order's card has no claim button"));
            phone.click(rider::kCardClaim, claim);
            phone.type(rider::kPickupPinField, pin);  // the fourth digit sends it
            phone.waitGone(rider::kPickupPin);
            phone.waitFor(rider::deliveryCard(cod));
            // The card on the phone could be ahead of the cloud; this confirms that the claim was
            // stored, with the rider's name.
            if (ownerCloud(run).document(QStringLiteral("waiter_orders/") + cod).value("assignedDeliveryBoyName") != kRider.name)
                throw DriverError(QStringLiteral("the order is not the rider's"));
        });
        run.step(QStringLiteral("the rider swipes it to delivered with the customer's code and cash; the till follows"), [&] {
            // The till follows the order on its delivery sheet.
            const QString number = ownerCloud(run).document(QStringLiteral("waiter_orders/") + cod).value("orderNumber").toString();
            till.click(QStringLiteral("cashier.pill.deliveries"));
            till.click(desk::kOrdersAll);
            till.type(desk::kOrdersSearch, number);
            // The sheet stays open on this one row during the swipes below, so each status has to
            // arrive on the till by itself.
            till.waitFor(desk::deliveryRow(cod));
            till.waitForText(desk::kRowStatus, QStringLiteral("READY"));
            // Now the rider's own: it is announced as assigned, and VIEW ORDER opens it.
            phone.waitForText(rider::kAlertTitle, QStringLiteral("ORDER ASSIGNED TO YOU"));
            phone.click(rider::kAlertYes);
            phone.waitFor(rider::kOrder);
            // One swipe for each stage. With a status it also waits for the cloud to show it; with
            // an empty one the caller checks, since those stages do not show as the status passed
            // in.
            const auto swipe = [&](const QString &status) {
                phone.waitFor(rider::kOrderSwipe, [](const Control &c) { return c.enabled; });
                // Further than the phone's 393 width, so the slider reaches its end.
                phone.drag(rider::kOrderSwipe, 400);
                if (status.isEmpty()) return;
                if (!waitUntil([&] { return ownerCloud(run).document(QStringLiteral("waiter_orders/") + cod).value("status") == QVariant(status); },
                               Device::kWaitMs))
                    throw DriverError(QStringLiteral("the swipe did not make the order %1").arg(status));
            };
            swipe(QStringLiteral("outForDelivery"));
            till.waitForText(desk::kRowStatus, QStringLiteral("OUT FOR DELIVERY"));
            // Goes on when either the next slider is shown or the order is already on the way.
            if (!waitUntil([&] { return ownerCloud(run).document(QStringLiteral("waiter_orders/") + cod).contains("onTheWayAt") ||
                                        phone.isShown(rider::kOrderSwipe); }, Device::kWaitMs))
                throw DriverError(QStringLiteral("no next stage after picked up"));
            // This stage is seen by the time it sets, onTheWayAt, and not by a new status.
            swipe(QString());
            if (!waitUntil([&] { return ownerCloud(run).document(QStringLiteral("waiter_orders/") + cod).value("onTheWayAt").isValid(); },
                           Device::kWaitMs))
                throw DriverError(QStringLiteral("the swipe did not put the order on the way"));
            // The last swipe leads to the customer's code and the cash; the order is not delivered
            // until the cash button is pressed.
            swipe(QString());
            const QString code = ownerCloud(run).document(QStringLiteral("waiter_orders/") + cod).value("deliveryOtp").toString();
            // An order without a code goes straight on to the cash.
            if (!code.isEmpty()) {
                phone.type(rider::kOtpBoxes, code);  // the fourth digit checks it
            }
            phone.click(rider::kCollectCash);
            phone.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Delivered · collected"));
            // The till's row has followed from READY through OUT FOR DELIVERY to DELIVERED without
            // being opened again.
            till.waitForText(desk::kRowStatus, QStringLiteral("DELIVERED"));
            if (ownerCloud(run).document(QStringLiteral("waiter_orders/") + cod).value("status") != QVariant("delivered"))
                throw DriverError(QStringLiteral("the order is not delivered in the cloud"));
        });
        run.step(QStringLiteral("till: the rider's cash verified, on till 2 too; the rider's cash to deposit empties"), [&] {
            phone.click(rider::kOrderBack);
            phone.click(rider::shellTab(1));
            // The cash just collected must show as owed before it can be seen to go away.
            phone.waitFor(rider::kCashToDeposit);
            // Groups the orders by rider, which is where the cash is verified.
            till.click(desk::kOrdersByBoy);
            QString handler;
            waitUntil(
                [&] {
                    // The rider of the web delivery has a row of their own.
                    for (const Control &c : till.shownStartingWith(QStringLiteral("deliveryOrders.handler.")))
                        if (c.name.count(QLatin1Char('.')) == 2 && !c.name.endsWith(QStringLiteral(".rider-web")))
                            handler = c.name;
                    return !handler.isEmpty();
                },
                Device::kWaitMs);
            if (handler.isEmpty()) throw DriverError(QStringLiteral("no rider with cash to verify on the till"));
            // Till 2 has the same rider open: its cash check waits to be done.
            if (!till2.isShown(desk::kOrdersByBoy)) {
                openTab(till2, QStringLiteral("cashier"));
                till2.click(QStringLiteral("cashier.pill.deliveries"));
            }
            till2.click(desk::kOrdersByBoy);
            till2.click(handler);
            // Opened and ready before till 1 verifies, so that the change has to reach a view
            // already on screen.
            till2.waitFor(desk::kOrdersVerify, [](const Control &c) { return c.enabled; });
            till.click(handler);
            till.click(desk::kOrdersVerify);
            till.click(QStringLiteral("confirmDialog.confirm"));
            till.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Cash verified for ") + kRider.name);
            // Verified on till 1: till 2 has nothing left to verify for the rider.
            till2.waitFor(desk::kOrdersVerify, [](const Control &c) { return !c.enabled; });
            // The rider's phone hears of it as well, and its cash to deposit disappears.
            phone.waitGone(rider::kCashToDeposit);
        });

        run.step(QStringLiteral("the kitchen readies the first web order: the rider's alert offers it, ACCEPT claims it, "
                                "and the rider delivers it for cash; the owner's devices bill it once"),
                 [&] {
                     // The ticket of the first web order, waiting since the morning's ACCEPT. Its
                     // title carries the web customer's name, unlike the counter order's.
                     pressEveryTicket(run.kitchen(), QStringLiteral("DELIVERY · Asha"), QStringLiteral("START COOKING"));
                     pressEveryTicket(run.kitchen(), QStringLiteral("DELIVERY · Asha"), QStringLiteral("MARK READY"));
                     phone.waitForText(rider::kAlertTitle, QStringLiteral("NEW DELIVERY ORDER"));
                     // The same button that opened the assigned order before; here the order is
                     // still free, and pressing it claims the order without a PIN.
                     phone.click(rider::kAlertYes);
                     phone.waitFor(rider::kOrder);
                     // Three swipes as before. The first two each change the order in the cloud,
                     // whatever field it is, so comparing the whole document is enough.
                     for (int stage = 0; stage < 3; ++stage) {
                         // Taken before the drag: read afterwards, it might already hold the
                         // change and the wait would never end.
                         const QVariantMap before = ownerCloud(run).document(QStringLiteral("waiter_orders/") + id);
                         phone.waitFor(rider::kOrderSwipe, [](const Control &c) { return c.enabled; });
                         phone.drag(rider::kOrderSwipe, 400);
                         // The last swipe brings up the cash button, so no change in the cloud is
                         // waited for.
                         if (stage == 2) break;
                         if (!waitUntil([&] { return ownerCloud(run).document(QStringLiteral("waiter_orders/") + id) != before; },
                                        Device::kWaitMs))
                             throw DriverError(QStringLiteral("swipe %1 changed nothing").arg(stage + 1));
                     }
                     phone.click(rider::kCollectCash);
                     phone.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Delivered · collected"));
                     const QVariantMap done = ownerCloud(run).document(QStringLiteral("waiter_orders/") + id);
                     // Both the status and the name: an order delivered under another rider would
                     // not do.
                     if (done.value("status") != QVariant("delivered") || done.value("assignedDeliveryBoyName") != kRider.name)
                         throw DriverError(QStringLiteral("the first web order is not delivered by the rider"));
                     ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &docs) {
                         for (const auto &d : docs)
                             if (d.second.value(QStringLiteral("kitchenOrderId")).toString() == id) return true;
                         return false;
                     });
                     pump(5'000);  // both owner devices see it delivered
                     // Again the bill is made without anyone at a till settling the order, and
                     // exactly one may remain.
                     if (const int live = liveCloudBills(run, id); live != 1)
                         throw DriverError(QStringLiteral("the cloud holds %1 live bills of the rider's web delivery").arg(live));
                     phone.click(rider::kOrderBack);
                 });

        run.step(QStringLiteral("every device's box holds exactly one live bill of each web order"), [&] {
            // The boxes can be opened here only after their processes have let go of them.
            for (Device *d : desks) d->stop();
            phone.stop();
            for (Device *d : desks) {
                // Lives for one turn of the loop, so each device's boxes are closed before the
                // next device's are opened.
                const DeviceBoxes boxes(*d);
                // The `id` of the loop hides the outer one, but the list is built before that name
                // exists, so its last entry still means the first web order.
                for (const auto &[what, id] : {std::pair{QStringLiteral("pickup"), pickup},
                                               std::pair{QStringLiteral("delivery"), delivered},
                                               std::pair{QStringLiteral("rider's delivery"), id}})
                    if (const int live = DeviceBoxes::liveBills(id); live != 1)
                        throw DriverError(QStringLiteral("%1 holds %2 live bills of the %3").arg(d->name()).arg(live).arg(what));
                // The whole list is compared, so this checks the number of live bills as well as
                // the method: two cash bills would fail just as a card bill would.
                if (d == &owner) {
                    QStringList methods;
                    for (const auto &bill : DatabaseService::billsBox().values())
                        if (bill->kitchenOrderId == cod && !bill->isCancelled) methods << bill->paymentMethod;
                    if (methods != QStringList{QStringLiteral("Cash")})
                        throw DriverError(QStringLiteral("the owner's box holds the COD order's bill as \"%1\"")
                                              .arg(methods.join(", ")));
                }
                // A figure for the run's report: it counts what the box holds, cancelled bills and
                // the counter's own included.
                run.figure(QStringLiteral("%1's box: %2 bills, one live bill of each web order")
                               .arg(d->name())
                               .arg(DatabaseService::billsBox().count()));
            }
        });
        // Reached only when no step has thrown.
        run.finish();
    } catch (const DriverError &e) {
        FAIL() << e.what();
    }
}

}  // namespace
}  // namespace e2e

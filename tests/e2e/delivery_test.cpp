// The delivery desk across real processes on zerbano-cloud: the owner's phone, the owner's till
// (the shop's kitchen-ticket printer on the loopback printer) and a second till of the same
// one-counter restaurant, each with its own data folder and boxes, and web orders placed by
// zerbano-customer-site. A web order opens the accept sheet on both tills and the phone; ACCEPT on
// till 1 closes the others and prints one kitchen ticket; a web pickup collected and billed on
// till 2 while the owner's till runs, and a web delivery a rider brought back with cash, each end
// with exactly one live bill in the cloud and in every device's box.
#include "driver/day_run.h"
#include "driver/wait.h"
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
#include "features/signin/object_names.h"
#include "models/waiter_order.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace desk = features::delivery::names;
namespace signin = features::signin::names;
namespace businesses = features::businesses::names;

// The ordering site places a web order; its id.
QString placeWebOrder(DayRun &run, const QStringList &extra) {
    QProcess site;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZERBANO_CLOUD_SECRET"), QString::fromLatin1(run.cloud().secret()));
    site.setProcessEnvironment(env);
    QUrl socket(run.cloud().url());
    socket.setScheme(QStringLiteral("ws"));
    site.start(QStringLiteral(ZERBANO_CUSTOMER_SITE_EXECUTABLE),
               QStringList{QStringLiteral("--url"), socket.toString(), QStringLiteral("--restaurant"), ownerUid(run),
                           QStringLiteral("--customer"), QStringLiteral("Asha"), QStringLiteral("--phone"),
                           QStringLiteral("9845012345"), QStringLiteral("--address"), QStringLiteral("12 Lake Road"),
                           QStringLiteral("--item"), QStringLiteral("Paneer Tikka=280x2")} +
                   extra);
    if (!site.waitForFinished(30'000) || site.exitCode() != 0)
        throw DriverError(QStringLiteral("the ordering site failed: %1").arg(QString::fromUtf8(site.readAllStandardError())));
    return QString::fromUtf8(site.readAllStandardOutput()).trimmed();
}

// What the rider's phone writes once the customer has paid: the order delivered with its cash.
void riderDeliversWithCash(DayRun &run, const QString &orderId) {
    const QString uid = ownerUid(run);
    const QVariantMap data = ownerCloud(run).document(QStringLiteral("waiter_orders/") + orderId);
    WaiterOrder order = WaiterOrder::fromMap(data);
    order.id = orderId;
    double amount = order.deliveryCharge;
    for (const WaiterOrderItem &item : order.items) amount += item.price * double(item.quantity);
    order.status = OrderStatus::delivered;
    order.deliveredAt = DateTime::now();
    order.paymentMethod = QStringLiteral("Cash");
    order.collectedAmount = amount;
    order.assignedDeliveryBoyId = QStringLiteral("rider-e2e");
    order.assignedDeliveryBoyName = QStringLiteral("Bala");
    const QVariantMap delivered = order.toMap();
    cloud::NetworkOptions options;
    QUrl socket(run.cloud().url());
    socket.setScheme(QStringLiteral("ws"));
    options.url = socket;
    auto link = std::make_shared<cloud::NetworkTransport>(
        options, cloud::auth::IdentityTokens(run.cloud().secret()).mintIdToken(uid, {}));
    cloud::Firestore db = cloud::Firestore::connect(link, QString());
    link->start();
    if (!waitUntil([&] { return link->isOnline(); }, 20'000)) throw DriverError(QStringLiteral("no cloud for the rider"));
    bool done = false;
    std::optional<QString> failure;
    auto write = [](cloud::DocumentReference doc, QVariantMap fields, bool *done,
                    std::optional<QString> *failure) -> QCoro::Task<> {
        try {
            co_await doc.set(fields, cloud::SetOptions::merge());
        } catch (const std::exception &e) {
            *failure = QString::fromUtf8(e.what());
        }
        *done = true;
    };
    auto writing = write(db.doc(QStringLiteral("restaurants/%1/waiter_orders/%2").arg(uid, orderId)), delivered, &done,
                         &failure);
    waitUntil([&] { return done; }, 20'000);
    link->stop();
    if (!done || failure) throw DriverError(QStringLiteral("the rider's delivery was not written: %1").arg(failure.value_or("time-out")));
}

// The cloud's live bills of one kitchen order.
int liveCloudBills(DayRun &run, const QString &orderId) {
    int live = 0;
    for (const auto &doc : ownerCloud(run).documents(QStringLiteral("bills")))
        live += doc.second.value(QStringLiteral("kitchenOrderId")).toString() == orderId &&
                !doc.second.value(QStringLiteral("isCancelled")).toBool();
    return live;
}

// A stopped device's own boxes, opened in this process (a box takes a file lock).
class DeviceBoxes {
public:
    explicit DeviceBoxes(Device &device) {
        if (device.running()) throw DriverError(device.name() + QStringLiteral(" still holds its boxes"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{device.dataFolder(), device.documentsFolder()}));
    }
    ~DeviceBoxes() { DatabaseService::shutdown(); }
    DeviceBoxes(const DeviceBoxes &) = delete;
    DeviceBoxes &operator=(const DeviceBoxes &) = delete;

    static int liveBills(const QString &orderId) {
        int live = 0;
        for (const auto &bill : DatabaseService::billsBox().values())
            live += bill->kitchenOrderId == orderId && !bill->isCancelled;
        return live;
    }
};

void bothTillsAndThePhoneOpenTheSheet(const std::vector<Device *> &desks) {
    for (Device *desk : desks) desk->waitFor(desk::kAcceptAccept, [](const Control &c) { return c.enabled; });
}

TEST(DeliveryDesk, TwoTillsAndTheOwnersPhoneOneTicketAndOneBillPerWebOrderOnEveryDevice) {
    try {
        DayRun run(QStringLiteral("delivery"), QString());
        QTemporaryDir sockets(QStringLiteral("/tmp/zerbano-e2e-XXXXXX"));
        QFile(sockets.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Device till2(Device::Options{QStringLiteral("till2"), {}, QDir(run.folder()).filePath(QStringLiteral("till2")),
                                     sockets.path(), run.cloud().url(), QSize(1280, 800)});
        Device &till = run.till();
        Device &owner = run.owner();

        run.step(QStringLiteral("the owner's phone and both tills start"), [&] {
            for (Device *d : {&owner, &till, &till2, &run.kitchen()}) d->start();
            owner.waitFor(signin::kLoginSubmit);
            run.kitchen().waitFor(signin::kLoginSubmit);
            for (Device *d : {&till, &till2})
                d->waitFor(signin::kWindowsSubmit, [](const Control &c) { return c.enabled; });
        });
        ownerSignsIn(run);
        ownerOnboards(run);
        ownerSetsUpTheRestaurant(run);
        tillPairs(run, ownerMakesPairingCode(run));
        tillAddsThePrinter(run);
        kitchenSignsIn(run);
        tillOpensTheShift(run);
        run.step(QStringLiteral("the second till pairs with another code from the owner"), [&] {
            // The owner is still on the businesses page of the first code.
            owner.click(businesses::kMyBusinessesPair);
            const QString code2 = owner
                                      .waitFor(businesses::kPairingCode,
                                               [](const Control &c) { return c.text.startsWith(QLatin1String("WIN-")); })
                                      .text;
            owner.click(businesses::kPairingDone);
            owner.waitGone(businesses::kPairingDialog);
            till2.type(signin::kWindowsCode, code2);
            till2.click(signin::kWindowsSubmit);
            till2.waitFor(QStringLiteral("dashboard"));
        });
        const std::vector<Device *> desks{&till, &till2, &owner};

        run.step(QStringLiteral("a web order opens the accept sheet on both tills and the phone; ACCEPT on till 1 "
                                "closes the others and prints one kitchen ticket"),
                 [&] {
                     const int before = run.printer().finished();
                     const QString id = placeWebOrder(run, {});
                     bothTillsAndThePhoneOpenTheSheet(desks);
                     till.click(desk::kAcceptAccept);
                     for (Device *d : desks) d->waitGone(desk::kAcceptSheet);
                     if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
                         throw DriverError(QStringLiteral("the accepted order's ticket reached no printer"));
                     pump(4'000);  // time for any other device to print it too
                     if (run.printer().finished() != before + 1)
                         throw DriverError(QStringLiteral("%1 tickets for one order").arg(run.printer().finished() - before));
                     if (!run.printer().jobs().last().contains("2x   PANEER TIKKA"))
                         throw DriverError(QStringLiteral("the printed job is not the order's kitchen ticket"));
                     if (ownerCloud(run).document(QStringLiteral("waiter_orders/") + id).value("status") != QVariant("placed"))
                         throw DriverError(QStringLiteral("the accepted order is not with the kitchen"));
                 });

        QString pickup;
        run.step(QStringLiteral("a web pickup is collected and billed on till 2 while the owner's till runs"), [&] {
            pickup = placeWebOrder(run, {QStringLiteral("--pickup")});
            bothTillsAndThePhoneOpenTheSheet(desks);
            till.click(desk::kAcceptAccept);
            for (Device *d : desks) d->waitGone(desk::kAcceptSheet);
            const QString number = ownerCloud(run).document(QStringLiteral("waiter_orders/") + pickup).value("orderNumber").toString();
            // The kitchen cooks it and marks it ready.
            QString title;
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
            pressEveryTicket(run.kitchen(), title, QStringLiteral("START COOKING"));
            pressEveryTicket(run.kitchen(), title, QStringLiteral("MARK READY"));
            openTab(till2, QStringLiteral("cashier"));
            till2.click(QStringLiteral("cashier.pill.deliveries"));
            till2.click(desk::kOrdersAll);
            till2.type(desk::kOrdersSearch, number);
            till2.waitFor(desk::deliveryRow(pickup));
            till2.waitFor(desk::kRowSettle, [](const Control &c) { return c.enabled; });
            till2.click(desk::kRowSettle);
            till2.click(desk::pickupPayMethod(QStringLiteral("Cash")));
            const CloudDocuments bills = ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &docs) {
                for (const auto &d : docs)
                    if (d.second.value(QStringLiteral("kitchenOrderId")).toString() == pickup) return true;
                return false;
            });
            (void)bills;
            pump(5'000);  // the owner's till and phone see it delivered and would bill it now
            if (const int live = liveCloudBills(run, pickup); live != 1)
                throw DriverError(QStringLiteral("the cloud holds %1 live bills of the pickup").arg(live));
        });

        QString delivered;
        run.step(QStringLiteral("a web delivery a rider brought back with cash is billed once by the owner's devices"), [&] {
            delivered = placeWebOrder(run, {});
            bothTillsAndThePhoneOpenTheSheet(desks);
            till.click(desk::kAcceptAccept);
            for (Device *d : desks) d->waitGone(desk::kAcceptSheet);
            riderDeliversWithCash(run, delivered);
            ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &docs) {
                for (const auto &d : docs)
                    if (d.second.value(QStringLiteral("kitchenOrderId")).toString() == delivered) return true;
                return false;
            });
            pump(5'000);
            if (const int live = liveCloudBills(run, delivered); live != 1)
                throw DriverError(QStringLiteral("the cloud holds %1 live bills of the delivery").arg(live));
        });

        run.step(QStringLiteral("every device's box holds exactly one live bill of each web order"), [&] {
            for (Device *d : desks) d->stop();
            for (Device *d : desks) {
                const DeviceBoxes boxes(*d);
                for (const auto &[what, id] : {std::pair{QStringLiteral("pickup"), pickup},
                                               std::pair{QStringLiteral("delivery"), delivered}})
                    if (const int live = DeviceBoxes::liveBills(id); live != 1)
                        throw DriverError(QStringLiteral("%1 holds %2 live bills of the %3").arg(d->name()).arg(live).arg(what));
                run.figure(QStringLiteral("%1's box: %2 bills, one live bill of the pickup and one of the delivery")
                               .arg(d->name())
                               .arg(DatabaseService::billsBox().count()));
            }
        });
        run.finish();
    } catch (const DriverError &e) {
        FAIL() << e.what();
    }
}

}  // namespace
}  // namespace e2e

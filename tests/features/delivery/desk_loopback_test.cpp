// Two tills of one restaurant on zerbano-cloud over loopback, each with its own cloud client and
// its own providers: a web order from the ordering site reaches both waiting lists and chimes on
// both; an accept on one takes it off the other's list (the other's sheet closes on that); accept
// and reject at once leave one winner; the bill claim of one web order goes to one till; a cash
// verification on one till shows "All cash verified" on both. With the owner's phone as a third
// desk, each device opens the real accept sheet from its alert: one ACCEPT closes the others'
// sheets and prints one ticket; an ACCEPT and a REJECT tapped at once leave one of them done.
#include "support/loopback_world.h"

#include "core/firebase/cloud_client_provider.h"
#include "core/firebase/firebase_service.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/customer_cancel_alert.h"
#include "features/delivery/delivery_order_alert.h"
#include "features/delivery/delivery_orders_sheet.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/desk_flows.h"
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/local_boxes.h"
#include "support/test_support.h"
#include "tests/features/delivery/biryani_order.h"
#include "tests/features/delivery/delivery_orders.h"
#include "tools/customer_site/web_order.h"

#include "features/delivery/accept_sheet.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/object_names.h"

#include "core/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace features::delivery;
using features::waiter::WaiterOrderService;
using server_testing::waitUntil;

namespace {

class DeskLoopbackTest : public testing_support::LoopbackWorld {
protected:
    // One till: its providers subscribe through its own cloud client, and its alert follows its
    // waiting list.
    struct Till {
        std::unique_ptr<state::ProviderContainer> container;
        std::vector<state::ProviderSubscription> keep;
        std::unique_ptr<DeliveryOrderAlert> alert;
        int chimes = 0;
        QStringList snacks;
        // With sheets: the device's screen, and the kitchen tickets it started.
        std::unique_ptr<QWidget> window;
        int tickets = 0;
        // What its desk heard of a customer's cancellation.
        std::unique_ptr<CustomerCancelAlert> cancels;
        QStringList cancelMessages;
    };

    // The order service of the device the process's client is now.
    static WaiterOrderService inUse() { return features::waiter::deviceOrderService(cloud::Firestore::instance()); }

    // `sheets`: the alert opens the real accept sheet on the device's own window, whose writes
    // start on the device's own cloud client.
    void open(Till &till, server_testing::NetDevice &device, bool sheets = false) {
        cloud::Firestore::setInstance(device.db);
        std::vector<state::Override> overrides{
            cloudClientProvider.overrideWithValue(device.db),
            features::dayclose::businessDayStartProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
        };
        if (sheets) {
            overrides.push_back(deliveryOrderCallsProvider.overrideWith([db = device.db](state::Ref &) {
                DeliveryOrderCalls calls;
                calls.accept = [db](QString id, int64_t minutes) {
                    cloud::Firestore::setInstance(db);
                    return features::waiter::deviceOrderService(db).acceptDeliveryOrder(id, minutes);
                };
                calls.reject = [db](QString id, QString by, QString reason) {
                    cloud::Firestore::setInstance(db);
                    return features::waiter::deviceOrderService(db).rejectDeliveryOrder(id, by, reason);
                };
                return calls;
            }));
            overrides.push_back(deliveryDeskServicesProvider.overrideWith([&till](state::Ref &) {
                DeliveryDeskServices services;
                services.printKitchenTicket = [&till](WaiterOrder) { ++till.tickets; };
                return services;
            }));
            till.window = std::make_unique<QWidget>();
            till.window->resize(1366, 768);
            till.window->show();
        }
        till.container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        DeliveryOrderAlert::Hooks hooks;
        hooks.deskRole = [] { return true; };
        hooks.chime = [&till] { ++till.chimes; };
        hooks.snackBar = [&till](QString text) { till.snacks << text; };
        hooks.openSheet = [&till, sheets](WaiterOrder order) -> std::optional<QCoro::Task<>> {
            if (!sheets) return std::nullopt;
            return [](Till *t, WaiterOrder o) -> QCoro::Task<> {
                co_await showDeliveryAcceptSheet(t->window.get(), *t->container, std::move(o));
            }(&till, std::move(order));
        };
        till.alert = std::make_unique<DeliveryOrderAlert>(hooks);
        Till *t = &till;
        till.keep.push_back(till.container->listen(
            awaitingDeliveryAcceptanceProvider,
            state::Listener<state::AsyncValue<Orders>>([t](auto, const auto &next) { t->alert->onList(next.valueOrNull()); }),
            true));
        CustomerCancelAlert::Hooks cancelHooks{[] { return true; }, [&till] { ++till.chimes; },
                                               [&till](QString text) { till.cancelMessages << text; }};
        till.cancels = std::make_unique<CustomerCancelAlert>(cancelHooks);
        till.keep.push_back(till.container->listen(
            deliveryBookProvider,
            state::Listener<state::AsyncValue<DeliveryBookView>>([t](auto, const auto &next) {
                if (next.hasValue()) t->cancels->onBook(bookOf(next));
            }),
            true));
        till.keep.push_back(till.container->listen(deliveryBoysTodayProvider,
                                                   state::Listener<std::vector<DeliveryBoyToday>>([](auto, auto &) {})));
        cloud::Firestore::setInstance(first.db);
        // Each till has seen its first (empty) list before anything is ordered.
        EXPECT_TRUE(waitUntil([&] { return till.container->read(awaitingDeliveryAcceptanceProvider).hasValue(); }));
    }

    static QStringList waitingIds(Till &till) {
        QStringList ids;
        for (const WaiterOrder &o : ordersOf(till.container->read(awaitingDeliveryAcceptanceProvider))) ids << o.id;
        return ids;
    }

    QString placeWebOrder() {
        const customer_site::WebOrder web = delivery_testing::biryaniOrder();
        return testing_support::runTask(customer_site::placeWebOrder(first.db, QStringLiteral("u1"), web));
    }

    void put(const QString &id, const QVariantMap &data) {
        testing_support::runTask(first.db.doc("restaurants/u1/waiter_orders/" + id).set(data));
    }

    template <typename W = QWidget>
    static W *shown(Till &till, const QString &name) {
        W *w = till.window->findChild<W *>(name);
        return w && w->isVisible() ? w : nullptr;
    }

    testing_support::LocalBoxes boxes;
    Till till1;
    Till till2;
    Till phone;
};

TEST_F(DeskLoopbackTest, AWebOrderChimesOnBothTillsAndAnAcceptTakesItOffTheOther) {
    open(till1, first);
    open(till2, second);
    const QString id = placeWebOrder();
    ASSERT_TRUE(waitUntil([&] { return waitingIds(till1).contains(id) && waitingIds(till2).contains(id); }));
    EXPECT_EQ(till1.chimes, 1);
    EXPECT_EQ(till2.chimes, 1);
    // The snack bar waits a moment for a number from the cloud (this server gives none).
    ASSERT_TRUE(waitUntil([&] { return till1.snacks.size() == 1 && till2.snacks.size() == 1; }));
    EXPECT_TRUE(till1.snacks[0].startsWith(QStringLiteral("New delivery order · #"))) << till1.snacks[0].toStdString();
    EXPECT_EQ(till2.snacks, till1.snacks) << "the server's number, the same on both";

    cloud::Firestore::setInstance(first.db);
    EXPECT_TRUE(testing_support::runTask(testing_support::succeeded(inUse().acceptDeliveryOrder(id, 30))));
    EXPECT_TRUE(waitUntil([&] { return waitingIds(till2).isEmpty(); })) << "till 2's sheet closes on this";
    EXPECT_TRUE(waitUntil([&] {
        for (const WaiterOrder &o : ordersOf(till2.container->read(recentDeliveriesProvider)))
            if (o.id == id) return o.status == OrderStatus::placed;
        return false;
    }));

    // Accept on one till and reject on the other at the same moment: one of them wins.
    const QString next = placeWebOrder();
    ASSERT_TRUE(waitUntil([&] { return waitingIds(till1).contains(next) && waitingIds(till2).contains(next); }));
    const auto [accepted, rejected] = race<bool>([&](int device) {
        return testing_support::succeeded(device == 0 ? inUse().acceptDeliveryOrder(next, 30)
                                                      : inUse().rejectDeliveryOrder(next, "Ravi", "Kitchen closed"));
    });
    EXPECT_NE(accepted, rejected);
    EXPECT_TRUE(waitUntil([&] { return waitingIds(till1).isEmpty() && waitingIds(till2).isEmpty(); }));
}

TEST_F(DeskLoopbackTest, OneTillWinsTheBillOfAWebOrder) {
    const QString id = placeWebOrder();
    const auto [a, b] = race<int>([&](int till) -> QCoro::Task<int> {
        deviceSession.id = QStringLiteral("till-%1").arg(till + 1);
        const FirebaseService::BillClaim claim = co_await FirebaseService::claimDeliveryBill(id);
        co_return int(claim.outcome);
    });
    using Claim = FirebaseService::CloseBatchClaim;
    EXPECT_EQ((a == int(Claim::granted)) + (b == int(Claim::granted)), 1) << a << " " << b;
    EXPECT_EQ((a == int(Claim::refused)) + (b == int(Claim::refused)), 1) << a << " " << b;

    // The winner records its number; the other till, asking later, hears which bill it was.
    cloud::Firestore::setInstance(a == int(Claim::granted) ? first.db : second.db);
    deviceSession.id = a == int(Claim::granted) ? QStringLiteral("till-1") : QStringLiteral("till-2");
    testing_support::runTask(FirebaseService::recordDeliveryBill(id, QStringLiteral("INV-0042")));
    cloud::Firestore::setInstance(a == int(Claim::granted) ? second.db : first.db);
    deviceSession.id = a == int(Claim::granted) ? QStringLiteral("till-2") : QStringLiteral("till-1");
    const FirebaseService::BillClaim late = testing_support::runTask(FirebaseService::claimDeliveryBill(id));
    EXPECT_EQ(late.outcome, Claim::refused);
    EXPECT_EQ(late.billNumber, QStringLiteral("INV-0042"));
    cloud::Firestore::setInstance(first.db);
}

TEST_F(DeskLoopbackTest, CashVerifiedOnOneTillShowsAllCashVerifiedOnBoth) {
    for (const char *id : {"d1", "d2"}) {
        WaiterOrder o;
        o.id = QString::fromLatin1(id);
        o.orderNumber = QStringLiteral("41");
        o.orderType = QStringLiteral("Delivery");
        o.status = OrderStatus::delivered;
        o.createdAt = delivery_testing::todayMinutesAgo(30);
        o.deliveredAt = delivery_testing::todayMinutesAgo(10);
        o.paymentMethod = QStringLiteral("Cash");
        o.collectedAmount = 360;
        o.assignedDeliveryBoyId = QStringLiteral("r1");
        o.assignedDeliveryBoyName = QStringLiteral("Arjun");
        put(o.id, o.toMap());
    }
    open(till1, first);
    open(till2, second);
    auto rowOf = [](Till &till) -> std::optional<DeliveryBoyToday> {
        for (const DeliveryBoyToday &row : till.container->read(deliveryBoysTodayProvider))
            if (row.key == QLatin1String("r1")) return row;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return rowOf(till1) && rowOf(till2) && rowOf(till2)->cashToVerify == 720; }));

    // The orders sheet open on both tills.
    std::vector<std::unique_ptr<DeliveryOrdersSheet>> sheets;
    for (Till *till : {&till1, &till2}) {
        sheets.push_back(std::make_unique<DeliveryOrdersSheet>(*till->container));
        sheets.back()->resize(1366, 700);
        sheets.back()->show();
    }
    auto badges = [](DeliveryOrdersSheet *sheet) {
        QStringList texts;
        for (QLabel *label : sheet->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("verif"))) texts << label->text();
        return texts;
    };
    for (const auto &sheet : sheets)
        ASSERT_TRUE(waitUntil([&] { return badges(sheet.get()).join('|').contains(QStringLiteral("cash to verify")); }));

    cloud::Firestore::setInstance(first.db);
    EXPECT_EQ(testing_support::runTask(verifyHandlerCash(*till1.container, *rowOf(till1))), 0);
    for (const auto &sheet : sheets)
        EXPECT_TRUE(waitUntil([&] { return badges(sheet.get()) == QStringList{QStringLiteral("All cash verified")}; }))
            << badges(sheet.get()).join('|').toStdString();
    EXPECT_TRUE(waitUntil([&] { return rowOf(till1)->cashToVerify == 0; }));
}

TEST_F(DeskLoopbackTest, TwoTillsAndTheOwnersPhoneEachOpenTheSheetAndOneAnswerWins) {
    server_testing::NetDevice third = world.device(world.tokens->issue("u1"));
    open(till1, first, true);
    open(till2, second, true);
    open(phone, third, true);
    Till *desks[] = {&till1, &till2, &phone};

    const QString id = placeWebOrder();
    for (Till *desk : desks) {
        ASSERT_TRUE(waitUntil([&] { return shown(*desk, names::kAcceptSheet) != nullptr; }));
        EXPECT_EQ(desk->chimes, 1);
    }
    shown<QAbstractButton>(till1, names::kAcceptAccept)->click();
    for (Till *desk : {&till2, &phone})
        EXPECT_TRUE(waitUntil([&] { return shown(*desk, names::kAcceptSheet) == nullptr; })) << "taken elsewhere: closed";
    EXPECT_TRUE(waitUntil([&] { return shown(till1, names::kAcceptSheet) == nullptr; }));
    EXPECT_EQ(world.stored("restaurants/u1/waiter_orders/" + id)->value("status"), QVariant("placed"));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(till1.tickets + till2.tickets + phone.tickets, 1);
    EXPECT_EQ(till1.tickets, 1) << "the till that accepted prints it";

    // The next order: ACCEPT on till 2 and REJECT on the owner's phone at the same moment.
    const QString next = placeWebOrder();
    for (Till *desk : desks) ASSERT_TRUE(waitUntil([&] { return shown(*desk, names::kAcceptSheet) != nullptr; }));
    shown<QAbstractButton>(phone, names::kAcceptReject)->click();
    ASSERT_TRUE(waitUntil([&] { return shown(phone, names::kRejectOther) != nullptr; }));
    shown<QAbstractButton>(phone, names::kRejectOther)->click();
    QTest::keyClicks(shown<QLineEdit>(phone, names::kRejectText), QStringLiteral("Out of rice"));
    shown<QAbstractButton>(till2, names::kAcceptAccept)->click();
    shown<QAbstractButton>(phone, names::kRejectConfirm)->click();
    ASSERT_TRUE(waitUntil([&] {
        const QVariant status = world.stored("restaurants/u1/waiter_orders/" + next)->value("status");
        return status == QVariant("placed") || status == QVariant("cancelled");
    }));
    const bool accepted = world.stored("restaurants/u1/waiter_orders/" + next)->value("status") == QVariant("placed");
    Till &winner = accepted ? till2 : phone;
    Till &loser = accepted ? phone : till2;
    EXPECT_TRUE(waitUntil([&] { return shown(winner, names::kAcceptSheet) == nullptr; })) << "closed by its answer";
    EXPECT_TRUE(waitUntil([&] { return shown(till1, names::kAcceptSheet) == nullptr; })) << "idle: closed";
    const QString refused = accepted ? QStringLiteral("Could not reject — check your connection")
                                     : QStringLiteral("Could not accept — check your connection");
    EXPECT_TRUE(waitUntil([&] {
        SnackBarHost *snacks = SnackBarHost::of(loser.window.get());
        return shown(loser, names::kAcceptSheet) == nullptr ||
               (snacks->isShowing() && snacks->bar()->textLabel()->text() == refused);
    })) << "the loser's sheet closes or says its answer was refused";
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(till2.tickets, accepted ? 1 : 0) << "a ticket only for an accepted order";
    EXPECT_EQ(world.stored("restaurants/u1/waiter_orders/" + next)->value("rejectReason").isValid(), !accepted);
    cloud::Firestore::setInstance(first.db);
}

// The customer calls off an order that a rider has already taken out: the desk chimes and says
// so with the reason, the order stays findable under "All orders" with it, and nothing else
// on the desk mistakes it for an open order.
TEST_F(DeskLoopbackTest, ACustomerCancelsAnOrderOutWithARiderAndTheDeskHearsIt) {
    open(till1, first);
    const QString id = placeWebOrder();
    ASSERT_TRUE(waitUntil([&] { return waitingIds(till1).contains(id); }));
    cloud::Firestore::setInstance(first.db);
    EXPECT_TRUE(testing_support::runTask(testing_support::succeeded(inUse().acceptDeliveryOrder(id, 30))));
    EXPECT_TRUE(testing_support::runTask(
        testing_support::succeeded(inUse().assignDeliveryBoy(id, QStringLiteral("r1"), QStringLiteral("Arjun")))));
    EXPECT_TRUE(testing_support::runTask(testing_support::succeeded(inUse().markPickedUp(id))));
    const auto statusOnTill = [&]() -> std::optional<OrderStatus> {
        for (const WaiterOrder &o : ordersOf(till1.container->read(recentDeliveriesProvider)))
            if (o.id == id) return o.status;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return statusOnTill() == OrderStatus::outForDelivery; }));
    const int chimesBefore = till1.chimes;
    EXPECT_TRUE(till1.cancelMessages.isEmpty());

    // The customer, on the ordering site.
    testing_support::runTask(customer_site::cancelWebOrder(second.db, QStringLiteral("restaurants/u1"), id,
                                                           QStringLiteral("Asha"), QStringLiteral("Ordered twice")));
    ASSERT_TRUE(waitUntil([&] { return !till1.cancelMessages.isEmpty(); }));
    WaiterOrder shownOrder;
    for (const WaiterOrder &o : ordersOf(till1.container->read(recentDeliveriesProvider)))
        if (o.id == id) shownOrder = o;
    EXPECT_EQ(till1.cancelMessages,
              QStringList{QStringLiteral("Order #%1 cancelled by the customer: Ordered twice").arg(shownOrder.displayOrderNumber())});
    EXPECT_EQ(till1.chimes, chimesBefore + 1);

    // Still on the day's lists: out of the open ones, into the cancelled ones, and its card says why.
    const auto has = [&](const Orders &orders) {
        return std::any_of(orders.begin(), orders.end(), [&](const WaiterOrder &o) { return o.id == id; });
    };
    EXPECT_FALSE(has(till1.container->read(todaysDeliveryOrdersProvider)));
    EXPECT_TRUE(has(till1.container->read(todaysCancelledDeliveriesProvider)));
    DeliveryOrdersSheet sheet(*till1.container);
    sheet.resize(1366, 700);
    sheet.show();
    sheet.findChild<QAbstractButton *>(names::kOrdersAll)->click();
    QTest::keyClicks(sheet.findChild<QLineEdit *>(names::kOrdersSearch), shownOrder.displayOrderNumber());
    QWidget *row = sheet.findChild<QWidget *>(names::deliveryRow(id));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    QStringList texts;
    for (QLabel *label : row->findChildren<QLabel *>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Cancelled by the customer: Ordered twice"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("CANCELLED"))) << texts.join('|').toStdString();
}

}  // namespace

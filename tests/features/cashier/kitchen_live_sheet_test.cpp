// The kitchen live sheet and the edit order sheet driven headless over an in-process engine and
// a loopback network printer.
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/kitchen_live/kitchen_live_sheet.h"
#include "features/cashier/kitchen_live/object_names.h"
#include "features/cashier/order_edit/edit_order_sheet.h"
#include "features/cashier/order_edit/object_names.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/kitchen/widgets/kitchen_order_ticket.h"
#include "features/void_confirm/object_names.h"
#include "features/waiter/live/live_order_providers.h"
#include "platform/network_printer_link.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "features/cashier/billing/billing_fixture.h"

#include <gtest/gtest.h>

using namespace features::cashier;
namespace names = features::cashier::kitchen_live_names;
namespace edit_names = features::cashier::edit_order_names;
namespace void_names = features::void_confirm::object_names;
using Orders = std::vector<WaiterOrder>;

using billing_testing::kitchenLine;

namespace {

// Drives the kitchen live sheet and the edit order sheet as a cashier would, with real widgets in
// a window, orders in an in-process cloud and slips sent over a loopback TCP printer. Orders reach
// the sheets by two separate ways: placed() writes the cloud document, and lists() feeds the
// streams that stand in for the live order providers, so a test usually needs both. Nothing moves
// on its own; after each click or new list a test calls pump() to run pending work and advance the
// clock. Results are then read from the widgets, the stored documents, the snack bar and the
// printed bytes.
class Sheets : public testing_support::EngineWorld {
protected:
    Sheets() : EngineWorld(DateTime::local(2026, 3, 14, 12, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        // The store is set globally and points at a member, so the destructor has to take it back
        // before the member dies.
        FirebaseService::setStore(&gateway);
        // No void PIN: the reason alone confirms.
        auto settings = std::make_shared<RestaurantSettings>(*SettingsRepository().getSettings());
        settings->voidPinHash = QString();
        run(SettingsRepository().saveSettings(settings));
        using namespace features::waiter;
        // The printer gets only a network link, the other three being null. The gate override
        // reads the member when the provider is built, so a test can still change gate in its
        // body, as long as it does so before opening a sheet.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            printerServiceProvider.overrideWith([](state::Ref &) {
                return std::make_unique<PrinterServiceNotifier>(
                    PrinterLinks{std::make_shared<TcpPrinterLink>(), nullptr, nullptr, nullptr}, false);
            }),
            features::kitchen::kitchenDisplayGateProvider.overrideWith([this](state::Ref &) { return gate; }),
            activeOrdersStreamProvider.overrideWith([this](state::Ref &) { return active.stream(); }),
            todayOrdersStreamProvider.overrideWith([this](state::Ref &) { return today.stream(); }),
            todayCancelledOrdersStreamProvider.overrideWith([this](state::Ref &) { return cancelled.stream(); }),
            features::dayclose::businessDayStartProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
        });
        // The lists are followed from the start, so what the test adds reaches them.
        keep.push_back(container->listen(activeOrdersStreamProvider,
                                         state::Listener<LiveOrders>([](const auto *, const auto &) {})));
        keep.push_back(container->listen(todayOrdersStreamProvider,
                                         state::Listener<LiveOrders>([](const auto *, const auto &) {})));
        keep.push_back(container->listen(todayCancelledOrdersStreamProvider,
                                         state::Listener<LiveOrders>([](const auto *, const auto &) {})));
        window.resize(1280, 800);
        // The window must be shown, because isVisible() is false for every child of a hidden
        // window and a check for a hidden toggle would then pass for nothing.
        window.show();
    }
    // Routes still open go first, while the container they use is alive. The subscriptions follow,
    // and settle() lets the work this sets off finish before the store is taken away.
    ~Sheets() override {
        for (auto *route : window.findChildren<Route *>()) delete route;
        keep.clear();
        settle();
        FirebaseService::setStore(nullptr);
    }

    // Writes the order to the cloud and returns the same value for the lists. The minute counts
    // from 11:00, so orders are less than an hour old when the clock starts at 12:00.
    WaiterOrder placed(const QString &id, OrderStatus status, int minute, std::vector<WaiterOrderItem> items = {}) {
        WaiterOrder o;
        o.id = id;
        o.orderNumber = id;
        o.status = status;
        o.tableNumber = 2;
        o.seatNumber = 1;
        o.items = std::move(items);
        o.createdAt = DateTime::local(2026, 3, 14, 11, minute);
        put(QStringLiteral("restaurants/u1/waiter_orders/") + id, o.toMap());
        return o;
    }
    // The cancelled list is sent too, though empty, so that none of the three streams is left
    // without a first value.
    void lists(const Orders &activeOrders, const Orders &todayOrders) {
        active.add(activeOrders);
        today.add(todayOrders);
        cancelled.add({});
        pump();
    }
    // Settling and clock steps alternate because work done in one step can start a timer that only
    // the next step reaches. Three steps move the clock by 150, and the last settle() handles what
    // the final step released.
    void pump(int steps = 3) {
        for (int i = 0; i < steps; ++i) {
            settle();
            clock->advance(50);
        }
        settle();
    }
    // Must run before the action that prints. ASSERT_TRUE leaves only this helper, so after a
    // failed connection the test itself goes on.
    void connectPrinter() {
        ASSERT_TRUE(run(container->notifier(printerServiceProvider).connectWifiPrinter(paper.host(), paper.port())));
    }
    // Pumps 60 steps so the job can cross the socket, which moves the clock by 3,000; read
    // anything short-lived before calling it. The result joins all jobs so far, so a text is found
    // whichever job holds it.
    QByteArray printed() {
        for (int i = 0; i < 60; ++i) pump(1);
        QByteArray all;
        for (const auto &job : paper.jobs()) all += job;
        return all;
    }
    // Gives an empty string when no bar is up, so a comparison with the expected text fails
    // plainly instead of crashing.
    QString snack() {
        auto *host = window.findChild<SnackBarHost *>();
        return host && host->bar() ? host->bar()->textLabel()->text() : QString();
    }
    // Picks the first reason and confirms. The dialog is itself the route, and isFinished() shows
    // that confirming closed it instead of leaving it to wait for a PIN.
    void confirmVoid() {
        pump();
        QWidget *dialog = window.findChild<QWidget *>(void_names::dialog);
        ASSERT_TRUE(dialog);
        dialog->findChild<QPushButton *>(void_names::reasonPrefix + "0")->click();
        dialog->findChild<QPushButton *>(void_names::confirm)->click();
        pump(10);
        auto *route = qobject_cast<Route *>(dialog);
        ASSERT_TRUE(route && route->isFinished()) << "the reason alone confirms";
    }
    // The task ends only when the sheet closes, so it is started and left running. Pumping builds
    // the sheet, and the result is null if none appeared, which callers check.
    KitchenLiveSheet *openLive() {
        widgets::start(&window, QStringLiteral("test"),
                       [this]() -> QCoro::Task<> { co_await showKitchenLiveSheet(&window, *container); });
        pump();
        return window.findChild<KitchenLiveSheet *>();
    }

    testing_support::EngineDevice till;
    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::LoopbackPrinter paper;
    // The kitchen display is on by default; the gate test turns it off.
    KitchenGate gate{true, std::nullopt};
    state::StreamEmitter<Orders> active, today, cancelled;
    // Declared after the emitters and before keep and window. Members die in reverse order, so
    // widgets and subscriptions go before the container, and the container before the streams it
    // follows.
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<state::ProviderSubscription> keep;
    QWidget window;
};

}  // namespace

TEST_F(Sheets, GateOffShowsOnlyTheOrdersViewAndTheTickDoesNothing) {
    gate = KitchenGate{false, std::nullopt};
    lists({placed("A1", OrderStatus::placed, 1)}, {placed("A1", OrderStatus::placed, 1)});
    KitchenLiveSheet *sheet = openLive();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel *>(names::title)->text(), QStringLiteral("Orders"));
    EXPECT_FALSE(sheet->findChild<QWidget *>(names::toggle)->isVisible());
    EXPECT_EQ(sheet->shownView(), KitchenLiveSheet::View::orders);
    // The gate overrides what is shown without changing the choice: the chosen view is still live
    // although orders is on screen.
    EXPECT_EQ(sheet->chosenView(), KitchenLiveSheet::View::live);
    advance(3'000);
    // The same 3,000 ms give at least two ticks in the board test below, so zero here means the
    // timer is not at work.
    EXPECT_EQ(sheet->ticks(), 0);
    EXPECT_EQ(sheet->findChild<QLabel *>(names::subtitle)->text(), QStringLiteral("1 order"));
}

// Four orders go in and three tickets come out: the served one no longer belongs on the board, and
// the subtitle counts the same three.
TEST_F(Sheets, TheBoardShowsKitchenTicketsAndTheTickOnlyRepaints) {
    const Orders orders = {placed("N1", OrderStatus::placed, 1), placed("C1", OrderStatus::preparing, 2),
                           placed("R1", OrderStatus::ready, 3), placed("S1", OrderStatus::served, 4)};
    lists(orders, orders);
    KitchenLiveSheet *sheet = openLive();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel *>(names::title)->text(), QString::fromUtf8("Kitchen · live"));
    EXPECT_EQ(sheet->findChild<QLabel *>(names::subtitle)->text(), QStringLiteral("3 active"));
    EXPECT_EQ(sheet->findChildren<features::kitchen::KitchenOrderTicket *>().size(), 3);
    const int computed = sheet->boardComputations();
    advance(3'000);
    // A lower bound, since the pumping done while opening the sheet also moves the clock.
    EXPECT_GE(sheet->ticks(), 2);
    EXPECT_EQ(sheet->boardComputations(), computed) << "ticks do not sort the columns again";
    active.add({orders[0]});
    pump();
    // Exactly one more computation: a new list sorts the columns once, and the ticks before it
    // added none.
    EXPECT_EQ(sheet->boardComputations(), computed + 1);
    EXPECT_EQ(sheet->findChild<QLabel *>(names::subtitle)->text(), QStringLiteral("1 active"));
}

TEST_F(Sheets, CancelFromTheOrdersViewWritesAuditsAndPrintsTheSlip) {
    connectPrinter();
    const WaiterOrder root = placed("P1", OrderStatus::placed, 1, {kitchenLine("Tea", 2, 40)});
    // placed() has already stored this order without a parent, so it is put again once
    // parentOrderId is set. Without that second write the cloud would not know P2 as a round of
    // P1.
    WaiterOrder round = placed("P2", OrderStatus::placed, 2, {kitchenLine("Bun", 1, 70)});
    round.parentOrderId = QStringLiteral("P1");
    put(QStringLiteral("restaurants/u1/waiter_orders/P2"), round.toMap());
    lists({root, round}, {root, round});
    KitchenLiveSheet *sheet = openLive();
    ASSERT_TRUE(sheet);
    sheet->setView(KitchenLiveSheet::View::orders);
    pump();
    QWidget *card = sheet->findChild<QWidget *>(names::cardPrefix + "P1");
    ASSERT_TRUE(card);
    card->findChild<QPushButton *>(names::cancel)->click();
    pump();
    auto *warning = window.findChild<QLabel *>(void_names::warning);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), QStringLiteral("This also cancels 1 later round of this order."));
    confirmVoid();
    EXPECT_EQ(WaiterOrder::fromMap(*stored("restaurants/u1/waiter_orders/P1")).status, OrderStatus::cancelled);
    // Only P1's button was pressed; P2 is cancelled because it names P1 as its parent, as the
    // warning announced.
    EXPECT_EQ(WaiterOrder::fromMap(*stored("restaurants/u1/waiter_orders/P2")).status, OrderStatus::cancelled);
    EXPECT_EQ(snack(), QString::fromUtf8("Order #P1 cancelled · slip printed"));
    EXPECT_TRUE(printed().contains("ORDER CANCELLED"));
}

TEST_F(Sheets, AnEditSavesThroughTheCloudAndPrintsTheChangeSlip) {
    connectPrinter();
    const WaiterOrder order = placed("E1", OrderStatus::placed, 1, {kitchenLine("Tea", 2, 40)});
    lists({order}, {order});
    widgets::start(&window, QStringLiteral("test"),
                   [this, order]() -> QCoro::Task<> { co_await showEditOrderSheet(&window, *container, order); });
    pump();
    auto *sheet = window.findChild<EditOrderSheet *>();
    ASSERT_TRUE(sheet);
    QWidget *first = sheet->findChild<QWidget *>(edit_names::linePrefix + "0");
    ASSERT_TRUE(first);
    // Takes the tea from 2 to 1. Together with the added bun the edit holds both a removal and an
    // addition, so both parts of the change slip can be checked.
    first->findChild<QPushButton *>(edit_names::minus)->click();
    MenuItem bun;
    bun.id = QStringLiteral("Bun");
    bun.name = QStringLiteral("Bun");
    bun.price = 70;
    sheet->add(bun, std::nullopt);
    pump();
    sheet->findChild<QPushButton *>(edit_names::save)->click();
    pump();
    // The title names the difference, 2 - 1 = 1 piece, and not what is left. Taking a piece off is
    // what makes the save ask for a reason.
    EXPECT_EQ(window.findChild<QLabel *>(void_names::title)->text(), QStringLiteral("Remove 1x Tea from #E1?"));
    confirmVoid();
    const WaiterOrder saved = WaiterOrder::fromMap(*stored("restaurants/u1/waiter_orders/E1"));
    // Stops here on a wrong size, as the lines below index the items. The kept line stays first
    // and the added one follows.
    ASSERT_EQ(saved.items.size(), 2u);
    EXPECT_EQ(saved.items[0].quantity, 1);
    EXPECT_EQ(saved.items[1].name, QStringLiteral("Bun"));
    EXPECT_EQ(snack(), QString::fromUtf8("Order updated · change slip printing"));
    const QByteArray slip = printed();
    EXPECT_TRUE(slip.contains("ORDER CHANGED"));
    EXPECT_TRUE(slip.contains("REMOVE:"));
    EXPECT_TRUE(slip.contains("ADD:"));
    EXPECT_FALSE(window.findChild<EditOrderSheet *>()) << "the sheet closed after the save";
}

// The sheet is opened with a copy that still says placed, and the cloud document says so too. Only
// the live lists say preparing, so the refusal must come from them.
TEST_F(Sheets, AnEmptyDraftOrAStartedOrderIsRefused) {
    const WaiterOrder order = placed("E2", OrderStatus::placed, 1, {kitchenLine("Tea", 1, 40)});
    WaiterOrder cooking = order;
    cooking.status = OrderStatus::preparing;
    lists({cooking}, {cooking});
    widgets::start(&window, QStringLiteral("test"),
                   [this, order]() -> QCoro::Task<> { co_await showEditOrderSheet(&window, *container, order); });
    pump();
    auto *sheet = window.findChild<EditOrderSheet *>();
    ASSERT_TRUE(sheet);
    sheet->save();
    pump();
    EXPECT_EQ(snack(), QString::fromUtf8("Cooking already started — cannot edit now"));
    // A refused save clears the saving state, so the sheet is not left locked.
    EXPECT_FALSE(sheet->saving());
    QWidget *first = sheet->findChild<QWidget *>(edit_names::linePrefix + "0");
    // The draft can still be changed after the refusal. The tea was its only line, so removing it
    // leaves the draft empty.
    first->findChild<QAbstractButton *>(edit_names::remove)->click();
    pump();
    EXPECT_TRUE(sheet->draft().empty());
}

TEST_F(Sheets, TheOrdersCardsStayAcrossANewOrderAndAWidthChange) {
    const Orders first = {placed("A1", OrderStatus::placed, 1), placed("A2", OrderStatus::placed, 2)};
    lists(first, first);
    KitchenLiveSheet *sheet = openLive();
    ASSERT_TRUE(sheet);
    sheet->setView(KitchenLiveSheet::View::orders);
    pump();
    // A QPointer turns null when its widget is deleted, so the later checks can tell a kept card
    // from a rebuilt one without touching freed memory.
    const QPointer<QWidget> card = sheet->findChild<QWidget *>(names::cardPrefix + "A1");
    ASSERT_TRUE(card);
    // Looks the layout up anew on each call, so the check holds even if reshaping replaces the
    // layout inside the card.
    auto actions = [&] { return card->findChild<QBoxLayout *>(QStringLiteral("cardActions")); };
    ASSERT_TRUE(actions());
    EXPECT_EQ(actions()->direction(), QBoxLayout::LeftToRight) << "EDIT and CANCEL side by side on a tablet";

    // Only the list of today's orders grows here; the active list stays as it was.
    today.add({first[0], first[1], placed("A3", OrderStatus::placed, 3)});
    pump();
    EXPECT_EQ(sheet->findChild<QWidget *>(names::cardPrefix + "A1"), card.data()) << "a new order moves the card";

    window.resize(393, 851);
    pump();
    ASSERT_TRUE(card) << "a new width reshapes the card in place";
    EXPECT_EQ(actions()->direction(), QBoxLayout::TopToBottom) << "one over the other in a phone's column";
    // A card could survive the resize and still be left hidden, which the pointer check alone
    // would miss.
    EXPECT_TRUE(card->isVisibleTo(&window));
}

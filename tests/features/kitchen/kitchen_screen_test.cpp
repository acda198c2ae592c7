// The kitchen display over two clients of one restaurant: arrivals chime once, the action
// buttons write through the order service, the line taps keep each other's flags.
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/sound/win_chime.h"
#include "core/state/provider_container.h"
#include "features/kitchen/kitchen_orders_screen.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/ticket_actions.h"
#include "features/kitchen/widgets/kitchen_column.h"
#include "features/kitchen/widgets/kitchen_order_ticket.h"
#include "features/waiter/order/order_world.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace order_testing;
using namespace features::kitchen;

namespace {

// Runs the real screen on a provider container with a fixed cook, an open gate and a counter in
// place of the chime. Tests usually put() orders and then open(); those that need another size or
// other overrides build the screen themselves.
class KitchenScreenTest : public OrderWorld {
protected:
    KitchenScreenTest() {
        // The player captures this, so it must not outlive the fixture; the destructor takes it
        // out again.
        setChimePlayer([this] { ++chimes; });
        startContainer({});
    }
    // A cook's open display, with `more` overrides besides.
    void startContainer(std::vector<state::Override> more) {
        // Replaces the container made by the constructor, so call it before a screen is built on
        // the old one.
        StaffMember cook;
        cook.id = QStringLiteral("cook");
        cook.role = StaffRole::kitchen;
        std::vector<state::Override> overrides{
            currentKitchenStaffProvider.overrideWithValue(cook),
            kitchenDisplayGateProvider.overrideWithValue(KitchenGate{true, std::nullopt}),
            printerServiceProvider.overrideWith(
                [](state::Ref &) { return std::make_unique<PrinterServiceNotifier>(PrinterLinks{}, false); }),
        };
        for (state::Override &o : more) overrides.push_back(std::move(o));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    ~KitchenScreenTest() override {
        // The screen goes first, while the container it was built on is still alive.
        screen.reset();
        setChimePlayer({});
    }
    // Order "o1" cooking with two lines, on an open display.
    void openWithTwoLines() {
        WaiterOrder two = order("o1", OrderStatus::preparing);
        // The second line is a copy of the first under another name, so the two differ in nothing
        // else a test could trip over.
        two.items.push_back(two.items.front());
        two.items.back().name = QStringLiteral("Naan");
        put(two);
        open();
    }
    // Wide enough for three columns side by side. The screen is not shown here; tests that measure
    // or switch the layout call show() themselves.
    void open() {
        screen = std::make_unique<KitchenOrdersScreen>(*container);
        screen->resize(1366, 768);
        settle();
    }
    KitchenColumn *column(const QString &name) const { return screen->findChild<KitchenColumn *>(name); }
    // Gives the first ticket found, or null when the column or a ticket is missing. With several
    // tickets in a column, a test must not rely on which one it gets.
    KitchenOrderTicket *ticket(const QString &columnName) const {
        KitchenColumn *c = column(columnName);
        return c ? c->findChild<KitchenOrderTicket *>() : nullptr;
    }

    int chimes = 0;
    std::unique_ptr<state::ProviderContainer> container;
    // Declared after the container because members are destroyed in reverse order, which keeps the
    // container alive for as long as the screen.
    std::unique_ptr<KitchenOrdersScreen> screen;
};

}  // namespace

TEST_F(KitchenScreenTest, AnOrderFromAnotherClientChimesOnceAndStartCookingMovesIt) {
    put(order("seen"));
    open();
    ASSERT_EQ(column(names::columnNew)->ticketCount(), 1);
    EXPECT_EQ(chimes, 1) << "opened on a loading list: the first list is new";

    // Another client places an order.
    use(tablet);
    const WaiterOrder placed = order("WO-1773144000001", OrderStatus::placed, 2);
    // The write goes through the tablet's service, so the till's screen can learn of it only
    // through the shared data once the till is current again and has settled.
    ASSERT_TRUE(run(service().create(placed)));
    use(till);
    settle();
    EXPECT_EQ(column(names::columnNew)->ticketCount(), 2);
    EXPECT_EQ(chimes, 2);
    EXPECT_TRUE(screen->flashing());
    advance(1'900);
    EXPECT_FALSE(screen->flashing()) << "the highlight ends after 1800 ms";

    KitchenOrderTicket *first = ticket(names::columnNew);
    ASSERT_TRUE(first);
    // Copied before the click, since the ticket may not survive the move to another column.
    // Reading the id also lets the checks follow whichever of the two orders was tapped.
    const QString id = first->order().id;
    auto *action = first->findChild<QPushButton *>(names::ticketAction);
    ASSERT_TRUE(action);
    // Compares the last 13 characters, the length of START COOKING, so anything in front of the
    // label does not matter.
    EXPECT_EQ(action->text().right(13), QStringLiteral("START COOKING"));
    QTest::mouseClick(action, Qt::LeftButton);
    settle();
    // Checks the stored order first and the column after it, so the move is known to come from a
    // real write and not just from the display.
    EXPECT_EQ(storedOrder(id).value("status").toString(), "preparing");
    EXPECT_EQ(column(names::columnCooking)->ticketCount(), 1);
    EXPECT_EQ(chimes, 2) << "moving columns is no arrival";
}

TEST_F(KitchenScreenTest, LineTapsFromTwoDisplaysKeepBothFlags) {
    openWithTwoLines();
    // Both displays tap their line from the same copy of the order.
    KitchenOrderTicket *card = ticket(names::columnCooking);
    ASSERT_TRUE(card);
    // Taken before either tap, so the tablet works from a copy in which neither line is done.
    const WaiterOrder shown = card->order();
    use(tablet);
    run(toggleLine(service(), shown, 1));
    use(till);
    const QList<QWidget *> lines = card->findChildren<QWidget *>(names::ticketLine);
    ASSERT_EQ(lines.size(), 2);
    QTest::mouseClick(lines[0], Qt::LeftButton);
    settle();
    const QVariantList items = storedOrder("o1").value("items").toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].toMap().value("isDone").toBool());
    EXPECT_TRUE(items[1].toMap().value("isDone").toBool());
}

// A tap on a line redraws that line (and what counts lines); the other line, the header with
// its pill and the ticket itself stay the widgets they were.
TEST_F(KitchenScreenTest, ATappedLineRedrawsOnlyItsOwnRow) {
    openWithTwoLines();
    KitchenOrderTicket *card = ticket(names::columnCooking);
    ASSERT_TRUE(card);
    // These pointers are later compared as addresses only, because the tapped row's widget may be
    // gone by then.
    const QList<QWidget *> before = card->findChildren<QWidget *>(names::ticketLine);
    ASSERT_EQ(before.size(), 2);
    QWidget *pill = card->findChild<QWidget *>(names::ticketPill);
    ASSERT_TRUE(pill);
    QTest::mouseClick(before[0], Qt::LeftButton);
    settle();
    // The same pointer means the ticket was updated in place; had the column built a new one, the
    // row checks below would say nothing.
    ASSERT_EQ(ticket(names::columnCooking), card);
    EXPECT_TRUE(storedOrder("o1").value("items").toList()[0].toMap().value("isDone").toBool());
    const QList<QWidget *> after = card->findChildren<QWidget *>(names::ticketLine);
    ASSERT_EQ(after.size(), 2);
    EXPECT_FALSE(after.contains(before[0])) << "the tapped line is drawn again";
    EXPECT_TRUE(after.contains(before[1])) << "the other line stays";
    EXPECT_EQ(card->findChild<QWidget *>(names::ticketPill), pill) << "so does the header";
}

TEST_F(KitchenScreenTest, RefreshReseedsWithoutAChimeAndLogoutAsksFirst) {
    open();
    put(order("a"));
    settle();
    EXPECT_EQ(chimes, 1) << "opening on a loading list: the first list is new";
    // Refresh seeds the list again without a sound. The arrival of b afterwards does ring, which
    // shows that the silence covers just that one reload.
    QTest::mouseClick(screen->findChild<QWidget *>(names::refresh), Qt::LeftButton);
    settle();
    EXPECT_EQ(chimes, 1);
    put(order("b"));
    settle();
    EXPECT_EQ(chimes, 2);

    QTest::mouseClick(screen->findChild<QWidget *>(names::sound), Qt::LeftButton);
    // Muting affects the sound alone: c is still treated as an arrival and starts the highlight.
    put(order("c"));
    settle();
    EXPECT_EQ(chimes, 2) << "sound off: no chime";
    EXPECT_TRUE(screen->flashing()) << "but the highlight";

    // The call has to come back without waiting for an answer, or the test would stop here. The
    // cook must still be signed in afterwards.
    screen->confirmLogout();
    settle();
    EXPECT_TRUE(container->read(currentKitchenStaffProvider)) << "nothing changes before the answer";
}

TEST_F(KitchenScreenTest, TheTickKeepsTicketsAndEndsTheVoidWindow) {
    put(order("live"));
    WaiterOrder voided = order("void", OrderStatus::cancelled);
    put(voided);
    open();
    ASSERT_EQ(column(names::columnNew)->ticketCount(), 2) << "a fresh void stands atop NEW";
    KitchenOrderTicket *kept = nullptr;
    for (auto *t : column(names::columnNew)->findChildren<KitchenOrderTicket *>())
        if (t->order().id == "live") kept = t;
    ASSERT_TRUE(kept);
    // A QPointer turns null when its widget is deleted, so the check at the end never touches a
    // dangling pointer.
    const QPointer<KitchenOrderTicket> alive(kept);
    // Eleven steps of one second carry the void past its 10 s window, and the live order's ticket
    // has to last through all of them.
    for (int i = 0; i < 11; ++i) advance(1'000);
    EXPECT_EQ(column(names::columnNew)->ticketCount(), 1) << "10 s after its change the void leaves";
    EXPECT_TRUE(alive) << "the tick updates tickets in place";
}

TEST_F(KitchenScreenTest, ATicketSurvivesAnotherOrdersChangeWithItsWidgets) {
    put(order("a"));
    put(order("b"));
    open();
    KitchenOrderTicket *a = nullptr;
    KitchenOrderTicket *b = nullptr;
    for (auto *t : column(names::columnNew)->findChildren<KitchenOrderTicket *>()) {
        if (t->order().id == "a") a = t;
        if (t->order().id == "b") b = t;
    }
    ASSERT_TRUE(a && b);
    // Hides the fixture's ticket() inside this test; from here the name means the guarded pointer
    // to a's ticket.
    const QPointer<KitchenOrderTicket> ticket(a);
    const QList<QWidget *> before = a->findChildren<QWidget *>();
    // With no child widgets the loop over parts would pass without checking anything.
    ASSERT_FALSE(before.isEmpty());
    std::vector<QPointer<QWidget>> parts(before.begin(), before.end());

    // Another client marks the other order a rush.
    use(tablet);
    // A rush order sorts to the front, so b's change can also shift a's position, and a's ticket
    // has to survive that as well.
    ASSERT_TRUE(run(service().setRush("b", true)));
    use(till);
    settle();

    ASSERT_TRUE(ticket) << "the ticket of the unchanged order is the same widget";
    for (const QPointer<QWidget> &part : parts) EXPECT_TRUE(part) << "and none of its parts was built again";
    bool rushShown = false;
    // Looks b up again by id, as nothing here promises that its earlier pointer is still valid.
    for (auto *t : column(names::columnNew)->findChildren<KitchenOrderTicket *>())
        if (t->order().id == "b") rushShown = t->order().isRush;
    EXPECT_TRUE(rushShown) << "the changed order's ticket took the change";
}

TEST_F(KitchenScreenTest, APhoneShowsOneListWithASectionPerColumnAndTheRestBehindMore) {
    for (const char *id : {"a", "b", "c"}) put(order(id));
    put(order("d", OrderStatus::preparing));
    screen = std::make_unique<KitchenOrdersScreen>(*container);
    screen->resize(393, 851);
    // Showing the screen makes Qt lay it out, which the positions and heights measured below
    // depend on.
    screen->show();
    settle();
    for (const QString &name : {names::columnNew, names::columnCooking, names::columnReady})
        EXPECT_TRUE(column(name)->section()) << "a section of the page's one list: " << name.toStdString();
    // The section holds every ticket at its full height: no box of its own hides an action button.
    KitchenColumn *fresh = column(names::columnNew);
    ASSERT_EQ(fresh->ticketCount(), 3);
    for (auto *t : fresh->findChildren<KitchenOrderTicket *>()) {
        auto *action = t->findChild<QWidget *>(names::ticketAction);
        ASSERT_TRUE(action);
        // The button's lower edge in the column's own coordinates. A value beyond the column's
        // height would mean the button is cut off.
        const QPoint foot = action->mapTo(fresh, QPoint(0, action->height()));
        EXPECT_LE(foot.y(), fresh->height()) << "the action of " << t->order().id.toStdString() << " shows";
    }
    // Asks whether the widget would be seen when the screen is, so the result does not depend on
    // the state of the test's window.
    EXPECT_TRUE(screen->findChild<QWidget *>(names::more)->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->findChild<QWidget *>(names::sound)->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->findChild<QWidget *>(names::refresh)->isVisibleTo(screen.get())) << "behind More";

    // The till keeps its three columns, each scrolling its own tickets.
    screen->resize(1366, 768);
    settle();
    EXPECT_FALSE(fresh->section());
    EXPECT_EQ(fresh->ticketCount(), 3) << "the same tickets moved";
    EXPECT_FALSE(screen->findChild<QWidget *>(names::more)->isVisibleTo(screen.get()));
}

// The help button decides for itself whether it shows (only with a video); the bar only says
// whether it has room: a hidden button is never forced into view, and a phone moves it out.
TEST_F(KitchenScreenTest, TheBarNeverShowsAHelpButtonThatHidItself) {
    QToolButton *help = nullptr;
    // Swaps in a container with the hook before any screen exists. The hook keeps the button's
    // address in help so the test can inspect the widget the bar receives, while the parent owns
    // it.
    startContainer({
        kitchenHooksProvider.overrideWithValue(KitchenHooks{.helpButton = [&help](QWidget *parent) -> QWidget * {
            help = new QToolButton(parent);
            help->setObjectName(QStringLiteral("demoHelp.kitchen"));
            help->setProperty("hasVideo", false);
            // Qt keeps an explicitly hidden child hidden when its parent is shown, so it could
            // only appear if some code made it visible on purpose.
            help->hide();  // no video for the key
            return help;
        }}),
    });
    screen = std::make_unique<KitchenOrdersScreen>(*container);
    screen->resize(1366, 768);
    screen->show();
    settle();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isVisibleTo(screen.get())) << "no video, no button";
    // Having room and being visible are separate: the bar records true here although the button
    // stays hidden, and the narrow size below turns only this property to false.
    EXPECT_TRUE(help->property("shownInBar").toBool());
    screen->resize(393, 851);
    settle();
    EXPECT_FALSE(help->property("shownInBar").toBool()) << "behind More on a phone";
}

// Moving and merging seats and tables at the counter: the parked carts, the open cart, the
// kitchen orders in the cloud and the one message each action ends with.
#include "features/cashier/order/cart_fixture.h"

#include "features/cashier/billing/table_services.h"
#include "features/cashier/tables/table_moves.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

using namespace cart_testing;
using features::waiter::SeatPickOptions;
using features::waiter::TablePickOptions;

// Runs seat and table moves and merges against a provider container and compares what staff would
// be told with what really changed. A case lays out kitchen orders, parked carts and perhaps an
// open cart, and scripts the answers of the pick sheets. The action then runs to its end, and the
// message, the requests to the cloud service, the parked carts and the open cart are compared. The
// case loop reuses one fixture, so the floor is emptied before each case. Separate tests look at
// the requests the sheets receive, at a top bar that has gone, and at a move read back from a
// second device.
struct Live {
    QString id;
    int64_t table = 0;
    int64_t seat = 0;
};

using Parked = std::map<QString, std::vector<QString>>;  // seat key -> line ids
// One request to the moveOrders service. The members are filled in the order ids, seat, table, so
// {{"o1"}, 5, 3} sends o1 to seat 5 of table 3, not the other way round.
struct Call {
    std::vector<QString> ids;  // sorted
    int64_t seat = 0;
    int64_t table = 0;
    bool operator==(const Call &) const = default;
};

// Selects the TableMoves method that act() runs.
enum class Action { moveSeat, mergeSeat, moveTable, mergeTables };

// The cart being edited at the counter. Its lines also appear among the parked carts under its
// seat key, so a case that opens T1 S2 with "tea" and moves it expects T4-S3 to hold "tea" in
// parkedAfter.
struct OpenCart {
    int64_t table = 0;
    int64_t seat = 0;
    std::vector<QString> lines;  // empty: a cart without lines
};

// One row of the case table. Rows are filled by position, here and in the single cases built
// further down, so a new or reordered field means changing them all.
struct MoveCase {
    const char *name;
    Action action;
    int64_t table;
    int64_t seat;  // ignored for whole tables
    Parked parked;
    std::vector<Live> live;
    std::optional<OpenCart> open;
    // nullopt is a sheet closed without a choice, an empty list a choice of no tables. The two are
    // separate inputs, and both must end without a message.
    std::optional<std::vector<int64_t>> pickedTables;
    // Stays nullopt for whole tables, where no seat is picked.
    std::optional<int64_t> pickedSeat;
    // Orders written after the seat sheet was asked for and before it answers. They make the floor
    // change under the choice, so the action has to look again once the seat is known.
    std::vector<Live> arrivingWhileSeatSheetOpen;
    // What the recorded service returns: false turns a request into a failure.
    bool cloudAnswer;
    QString message;  // empty: nothing said
    // Compared in sequence, so with more than one request their order counts.
    std::vector<Call> calls;
    // The complete set of parked carts, not just the changed ones: a source seat left behind fails
    // the case.
    Parked parkedAfter;
    // nullopt means that the cart must not be a Dining order at the end.
    std::optional<std::pair<int64_t, int64_t>> cartAfter;  // the open Dining cart's table and seat
};

// Seats 0 and 1 of a table count as one customer. Moving T2 S1 therefore takes T2-S0 along, and a
// parked T4-S0 makes T4 S1 taken. Moving a whole table sends a kitchen order on seat 0 to seat 1,
// while its parked cart keeps the key S0. Merging tables uses the target's lowest open seat: with
// o5 on T5 S3, the orders o6 and o7 go to seat 3 and their parked lines end in T5-S3. If the
// target has no open seat, seat 1 is used. When the cloud refuses, parkedAfter still shows the
// carts where they were.
const MoveCase kCases[] = {
    {"seat shift on the same table",
     Action::moveSeat,
     3,
     2,
     {{"T3-S2", {"a"}}},
     {{"o1", 3, 2}},
     {},
     {{3}},
     5,
     {},
     true,
     "Moved T3 S2 to T3 S5.",
     {{{"o1"}, 5, 3}},
     {{"T3-S5", {"a"}}},
     {}},
    {"the same seat again ends silently",
     Action::moveSeat,
     3,
     2,
     {{"T3-S2", {"a"}}},
     {{"o1", 3, 2}},
     {},
     {{3}},
     2,
     {},
     true,
     "",
     {},
     {{"T3-S2", {"a"}}},
     {}},
    {"seat 1 takes seat 0 along",
     Action::moveSeat,
     2,
     1,
     {{"T2-S0", {"a"}}, {"T2-S1", {"b"}}},
     {{"o1", 2, 0}, {"o2", 2, 1}},
     {},
     {{5}},
     3,
     {},
     true,
     "Moved T2 S1 to T5 S3.",
     {{{"o1", "o2"}, 3, 5}},
     {{"T5-S3", {"a", "b"}}},
     {}},
    {"a parked cart alone moves without a cloud write",
     Action::moveSeat,
     1,
     2,
     {{"T1-S2", {"a"}}},
     {},
     {},
     {{4}},
     1,
     {},
     true,
     "Moved T1 S2 to T4 S1.",
     {},
     {{"T4-S1", {"a"}}},
     {}},
    {"a seat taken while the sheet was open",
     Action::moveSeat,
     1,
     2,
     {{"T1-S2", {"a"}}},
     {},
     {},
     {{4}},
     1,
     {{"late", 4, 1}},
     true,
     "T4 S1 was just taken — pick another.",
     {},
     {{"T1-S2", {"a"}}},
     {}},
    {"a parked seat 0 makes seat 1 taken",
     Action::moveSeat,
     1,
     2,
     {{"T1-S2", {"a"}}, {"T4-S0", {"z"}}},
     {},
     {},
     {{4}},
     1,
     {},
     true,
     "T4 S1 was just taken — pick another.",
     {},
     {{"T1-S2", {"a"}}, {"T4-S0", {"z"}}},
     {}},
    {"nothing on the seat to move",
     Action::moveSeat,
     1,
     2,
     {},
     {},
     {},
     {{4}},
     1,
     {},
     true,
     "Nothing active on T1 S2 to move.",
     {},
     {},
     {}},
    {"the cloud refuses the move",
     Action::moveSeat,
     1,
     2,
     {},
     {{"o1", 1, 2}},
     {},
     {{4}},
     3,
     {},
     false,
     "Could not move — the seat may have just closed. Retry.",
     {{{"o1"}, 3, 4}},
     {},
     {}},
    {"no table picked",
     Action::moveSeat,
     1,
     2,
     {{"T1-S2", {"a"}}},
     {},
     {},
     std::nullopt,
     std::nullopt,
     {},
     true,
     "",
     {},
     {{"T1-S2", {"a"}}},
     {}},
    {"the open cart follows the customer",
     Action::moveSeat,
     1,
     2,
     {},
     {},
     OpenCart{1, 2, {"tea"}},
     {{4}},
     3,
     {},
     true,
     "Moved T1 S2 to T4 S3.",
     {},
     {{"T4-S3", {"tea"}}},
     std::pair<int64_t, int64_t>{4, 3}},

    {"merging into seat 1 joins the table's seat 0",
     Action::mergeSeat,
     2,
     3,
     {{"T6-S0", {"x"}}},
     {{"o1", 2, 3}, {"o9", 6, 0}},
     {},
     {{6}},
     1,
     {},
     true,
     "Merged T2 S3 into T6 S1 — one bill now.",
     {{{"o1", "o9"}, 1, 6}},
     {{"T6-S1", {"x"}}},
     {}},
    {"the joined customer just left",
     Action::mergeSeat,
     2,
     3,
     {},
     {{"o1", 2, 3}},
     {},
     {{6}},
     1,
     {},
     true,
     "That customer just left T6 S1 — use Move instead.",
     {},
     {},
     {}},
    {"nothing on the seat to merge",
     Action::mergeSeat,
     2,
     3,
     {{"T6-S1", {"x"}}},
     {},
     {},
     {{6}},
     1,
     {},
     true,
     "Nothing active on T2 S3 to merge.",
     {},
     {{"T6-S1", {"x"}}},
     {}},
    {"merging into the customer open in the cart",
     Action::mergeSeat,
     2,
     3,
     {{"T2-S3", {"a"}}},
     {},
     OpenCart{6, 1, {"tea"}},
     {{6}},
     1,
     {},
     true,
     "Merged T2 S3 into T6 S1 — one bill now.",
     {},
     {{"T6-S1", {"tea", "a"}}},
     std::pair<int64_t, int64_t>{6, 1}},
    {"the cloud refuses the merge",
     Action::mergeSeat,
     2,
     3,
     {},
     {{"o1", 2, 3}, {"o2", 6, 2}},
     {},
     {{6}},
     2,
     {},
     false,
     "Could not merge — the seat may have just closed. Retry.",
     {{{"o1"}, 2, 6}},
     {},
     {}},

    {"a whole table keeps its seat numbers",
     Action::moveTable,
     3,
     0,
     {{"T3-S0", {"a"}}, {"T3-S2", {"b"}}, {"T3-S4", {"c"}}},
     {{"o1", 3, 0}, {"o2", 3, 2}},
     {},
     {{8}},
     std::nullopt,
     {},
     true,
     "Moved T3 to T8.",
     {{{"o1"}, 1, 8}, {{"o2"}, 2, 8}},
     {{"T8-S0", {"a"}}, {"T8-S2", {"b"}}, {"T8-S4", {"c"}}},
     {}},
    {"a parked seat 0 on the target is a customer",
     Action::moveTable,
     3,
     0,
     {{"T8-S0", {"z"}}},
     {{"o1", 3, 1}},
     {},
     {{8}},
     std::nullopt,
     {},
     true,
     "T8 has customers — pick a free table, or use Merge instead.",
     {},
     {{"T8-S0", {"z"}}},
     {}},
    {"the open cart sits on the target",
     Action::moveTable,
     3,
     0,
     {},
     {{"o1", 3, 1}},
     OpenCart{8, 2, {"tea"}},
     {{8}},
     std::nullopt,
     {},
     true,
     "Your open cart is on T8 — use Merge instead, or clear it.",
     {},
     {{"T8-S2", {"tea"}}},
     std::pair<int64_t, int64_t>{8, 2}},
    {"an empty open cart on the target is cleared and chosen again",
     Action::moveTable,
     3,
     0,
     {{"T3-S2", {"b"}}},
     {},
     OpenCart{8, 2, {}},
     {{8}},
     std::nullopt,
     {},
     true,
     "Moved T3 to T8.",
     {},
     {{"T8-S2", {"b"}}},
     std::pair<int64_t, int64_t>{8, 2}},
    {"the open cart moves with its table",
     Action::moveTable,
     3,
     0,
     {},
     {},
     OpenCart{3, 0, {"tea"}},
     {{8}},
     std::nullopt,
     {},
     true,
     "Moved T3 to T8.",
     {},
     {{"T8-S0", {"tea"}}},
     std::pair<int64_t, int64_t>{8, 0}},
    {"nothing on the table to move",
     Action::moveTable,
     3,
     0,
     {},
     {},
     {},
     {{8}},
     std::nullopt,
     {},
     true,
     "Nothing active on T3 to move.",
     {},
     {},
     {}},
    {"a seat group the cloud refuses",
     Action::moveTable,
     3,
     0,
     {},
     {{"o1", 3, 1}, {"o2", 3, 2}},
     {},
     {{8}},
     std::nullopt,
     {},
     false,
     "Some orders could not move — check the table and retry.",
     {{{"o1"}, 1, 8}, {{"o2"}, 2, 8}},
     {},
     {}},

    {"two tables into the lowest open seat",
     Action::mergeTables,
     5,
     0,
     {{"T6-S1", {"a"}}, {"T7-S2", {"b"}}},
     {{"o5", 5, 3}, {"o6", 6, 1}, {"o7", 7, 2}},
     {},
     {{6, 7}},
     std::nullopt,
     {},
     true,
     "Merged 2 tables into T5 — one bill now.",
     {{{"o6", "o7"}, 3, 5}},
     {{"T5-S3", {"a", "b"}}},
     {}},
    {"one table into a table with no open seat",
     Action::mergeTables,
     5,
     0,
     {{"T6-S2", {"a"}}},
     {},
     {},
     {{6}},
     std::nullopt,
     {},
     true,
     "Merged 1 table into T5 — one bill now.",
     {},
     {{"T5-S1", {"a"}}},
     {}},
    {"nothing on the chosen tables",
     Action::mergeTables,
     5,
     0,
     {},
     {{"o5", 5, 1}},
     {},
     {{6}},
     std::nullopt,
     {},
     true,
     "Nothing to merge on those tables.",
     {},
     {},
     {}},
    {"the cloud refuses the merge of tables",
     Action::mergeTables,
     5,
     0,
     {},
     {{"o6", 6, 1}},
     {},
     {{6}},
     std::nullopt,
     {},
     false,
     "Could not merge. Try again.",
     {{{"o6"}, 1, 5}},
     {},
     {}},
    {"an empty choice of tables",
     Action::mergeTables,
     5,
     0,
     {{"T6-S2", {"a"}}},
     {},
     {},
     {{}},
     std::nullopt,
     {},
     true,
     "",
     {},
     {{"T6-S2", {"a"}}},
     {}},
};

const MenuItem kTea = menuItem("tea", "Tea", 20);

// Holds one till with its provider container, and replaces the pick sheets and the cloud request
// by scripted ones that record what they are asked. Messages and requests pile up in the lists
// below until a test clears them.
class MovesTest : public testing_support::EngineWorld {
protected:
    // A fixed local start time keeps the age of the orders independent of the day the tests run.
    MovesTest() : EngineWorld(DateTime::local(2026, 3, 14, 10, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        run(MenuItemRepository().replaceFromCloud({kTea}, CloudListSource::Server));
        // The reload must follow the write above, or the notifier would still hold the menu it had
        // read before.
        container.notifier(features::menu::menuItemsProvider).reload();
        // The counter follows the live orders from the start.
        container.read(features::waiter::activeOrdersStreamProvider);
        container.read(lazyActiveOrdersProvider);
        // Lets the providers just read deliver their first state before a test body changes the
        // floor.
        settle();
    }

    // Stores a kitchen order in the cloud at the path the live orders are read from. It does not
    // settle, so a caller that needs the providers to have seen the order must do that itself.
    void writeOrder(const Live &live) {
        WaiterOrder order = kitchenOrder(live.id, {kitchenLine("dal", 1)});
        order.restaurantId = "u1";
        order.tableNumber = live.table;
        order.seatNumber = live.seat;
        // 60'000'000 microseconds put the order one minute before the test clock, so it is recent
        // and not in the future.
        order.createdAt = DateTime::fromMicrosecondsSinceEpoch(clock->nowMicros() - 60'000'000, false);
        const QString path = "restaurants/u1/waiter_orders/" + live.id;
        put(path, order.toMap());
        // Remembered so that the next case can remove the document again.
        written.push_back(path);
    }

    // Reduces the parked carts to line ids, keeping their order. The order matters in merges: the
    // open cart's "tea" must come before the joined "a".
    Parked parkedNow() {
        Parked parked;
        for (const auto &[key, lines] : container.read(activeOrdersProvider)) {
            std::vector<QString> ids;
            for (const BillItem &item : *lines) ids.push_back(item.menuItemId);
            parked[key] = ids;
        }
        return parked;
    }

    // Builds the object under test around one case. The sheets hold the case by reference, so it
    // must outlive the action; act() sees to that by running the action to its end.
    TableMoves moves(const MoveCase &c) {
        PickSheets sheets;
        // Records the request before answering, so a test can check the title and options even if
        // the answer ends the action.
        sheets.pickTables = [this, &c](TablePickRequest request) -> QCoro::Task<std::optional<std::vector<int64_t>>> {
            tableRequests.push_back(request);
            co_return c.pickedTables;
        };
        sheets.pickSeat = [this, &c](SeatPickRequest request) -> QCoro::Task<std::optional<int64_t>> {
            seatRequests.push_back(request);
            // Written before the answer is given. With "late" on T4 S1 and seat 1 picked there,
            // the action resumes on a seat that is no longer free and must refuse it.
            for (const Live &live : c.arrivingWhileSeatSheetOpen) writeOrder(live);
            co_return c.pickedSeat;
        };
        // The last callback reads the flag when it is called, not when the object is built, so it
        // reports the state at that moment.
        return TableMoves(
            container, std::move(sheets), [this](const QString &text) { said.push_back(text); },
            [this] { return shown; });
    }

    // Runs one action to its end and then settles, so that callers can compare the results
    // straight away.
    void act(const MoveCase &c) {
        // A local keeps the object and its sheets alive until run() has returned.
        const TableMoves m = moves(c);
        switch (c.action) {
            case Action::moveSeat:
                run(m.moveSeat(c.table, c.seat));
                break;
            case Action::mergeSeat:
                run(m.mergeSeat(c.table, c.seat));
                break;
            case Action::moveTable:
                run(m.moveWholeTable(c.table));
                break;
            case Action::mergeTables:
                run(m.mergeIntoTable(c.table));
                break;
        }
        settle();
    }

    testing_support::EngineDevice till;
    testing_support::LocalBoxes boxes;
    // Used only while forwardToCloud is false.
    bool cloudAnswer = true;
    // When false, requests are recorded and answered but no document changes, so the kitchen
    // orders keep their old seats in the cloud. When true, the real service performs the write.
    bool forwardToCloud = false;
    // The answer given to TableMoves when it asks whether its place on the screen still exists.
    bool shown = true;
    // Document paths of the kitchen orders written since the last cleanup.
    QStringList written;
    std::vector<Call> calls;
    QStringList said;
    std::vector<TablePickRequest> tableRequests;
    std::vector<SeatPickRequest> seatRequests;
    // Declared last so that it is destroyed first: the service built here refers to the flags and
    // lists above. It sets moveOrders and leaves the other services at their defaults.
    state::ProviderContainer container{{tableServicesProvider.overrideWith([this](state::Ref &) {
        TableServices services;
        services.moveOrders = [this](std::vector<WaiterOrder> orders, int64_t seat,
                                     int64_t table) -> QCoro::Task<utils::Result<>> {
            Call call{{}, seat, table};
            for (const WaiterOrder &o : orders) call.ids.push_back(o.id);
            // Sorting makes the comparison independent of the order in which the action gathered
            // the orders.
            std::sort(call.ids.begin(), call.ids.end());
            // Recorded before the answer, so a refused request is listed as well.
            calls.push_back(call);
            if (!forwardToCloud)
                co_return cloudAnswer ? utils::Result<>() : utils::Result<>(utils::Failure{"refused", "test"});
            // The orders are moved away here, which is why their ids were copied into the call
            // first.
            auto moving = features::waiter::deviceOrderService(cloud::Firestore::instance())
                              .moveOrders(std::move(orders), seat, table);
            co_return co_await std::move(moving);
        };
        return services;
    })}};
};

// The floor is set up in the order kitchen orders, open cart, parked carts, and the action runs
// only after that. Comparing whole lists and maps also catches an extra message, request or cart.
TEST_F(MovesTest, EveryCase) {
    for (const MoveCase &c : kCases) {
        // The rows share the same checks, so without the name a failure would not tell which case
        // it came from.
        SCOPED_TRACE(c.name);
        // A fresh floor for each case: no cart, no parked seats, no kitchen orders.
        container.notifier(currentOrderProvider).clear();
        container.notifier(activeOrdersProvider).clearAll();
        // exchange() hands over the old list and leaves an empty one, so a path is removed once
        // and the orders written below start a new list.
        for (const QString &path : std::exchange(written, {})) removeDocument(path);
        calls.clear();
        said.clear();

        for (const Live &live : c.live) writeOrder(live);
        // A cart without lines still holds its table and seat, which is enough for an action to
        // find it there.
        if (c.open) {
            container.notifier(currentOrderProvider).selectTableAndSeat(c.open->table, c.open->seat);
            settle();
            for (const QString &id : c.open->lines)
                container.notifier(currentOrderProvider).addItemWithQty(menuItem(id, id, 20), 1, 1, {});
        }
        // Saved directly under the seat keys, without passing through the open cart.
        for (const auto &[key, ids] : c.parked) {
            std::vector<BillItem> lines;
            for (const QString &id : ids) lines.push_back(line(id, 1));
            container.notifier(activeOrdersProvider).saveItems(key, lines);
        }
        // Must be set before the action, since the service reads it when the request comes.
        cloudAnswer = c.cloudAnswer;

        act(c);

        // An empty message expects an empty list, not a list with an empty text.
        EXPECT_EQ(said, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(parkedNow(), c.parkedAfter);
        const CurrentOrder &cart = container.read(currentOrderProvider);
        if (c.cartAfter) {
            EXPECT_EQ(cart.orderType, "Dining");
            EXPECT_EQ(cart.tableNumber, c.cartAfter->first);
            EXPECT_EQ(cart.seatNumber, c.cartAfter->second);
        } else {
            // The cart was cleared before the case, so a Dining order here would mean that the
            // action had opened a table by itself.
            EXPECT_NE(cart.orderType, "Dining");
        }
    }
}

// Uses answers that end each action at a sheet, so what remains to check is the request that the
// sheet received.
TEST_F(MovesTest, SheetsAreAskedWithTheFloorAsItIs) {
    writeOrder({"o1", 3, 2});
    container.notifier(activeOrdersProvider).saveItems("T3-S0", {line("a", 1)});
    // Only selected, without lines: an empty cart must still mark its seat.
    container.notifier(currentOrderProvider).selectTableAndSeat(3, 4);
    settle();
    // The table is picked but the seat is not, so the action stops after the second sheet and
    // changes nothing.
    MoveCase c{"sheets", Action::moveSeat, 3, 2, {}, {}, {}, {{3}}, std::nullopt, {}, true, "", {}, {}, {}};
    act(c);
    ASSERT_EQ(tableRequests.size(), 1u);
    EXPECT_EQ(tableRequests[0].title, "Move T3 S2 to…");
    // The customer's own table stays on offer, because a move may just change the seat there.
    EXPECT_TRUE(tableRequests[0].options.exclude.empty());
    ASSERT_EQ(seatRequests.size(), 1u);
    EXPECT_EQ(seatRequests[0].table, 3);
    EXPECT_EQ(seatRequests[0].title, "Which seat on T3?");
    // The customer's own seat is passed separately and is not listed among the extra occupied
    // seats below.
    EXPECT_EQ(seatRequests[0].options.hereNow, std::optional<int64_t>(2));
    // The parked seat 0 reads as 1, the open cart's seat 4 counts too.
    EXPECT_EQ(seatRequests[0].options.extraOccupied, (std::set<int64_t>{1, 4}));
    // A move looks for a free seat, so the sheet must not be limited to occupied ones.
    EXPECT_FALSE(seatRequests[0].options.occupiedOnly);

    // The requests pile up across actions; without clearing, the size checks below would count the
    // first action too.
    tableRequests.clear();
    seatRequests.clear();
    MoveCase merge{
        "merge tables", Action::mergeTables, 3, 0, {}, {}, {}, std::nullopt, std::nullopt, {}, true, "", {}, {}, {}};
    act(merge);
    ASSERT_EQ(tableRequests.size(), 1u);
    EXPECT_EQ(tableRequests[0].title, "Merge tables into T3");
    // A table cannot be merged into itself, so the target is left out. Unlike a move, the choice
    // covers several tables and only those with customers.
    EXPECT_EQ(tableRequests[0].options.exclude, (std::set<int64_t>{3}));
    EXPECT_TRUE(tableRequests[0].options.multi);
    EXPECT_TRUE(tableRequests[0].options.occupiedOnly);
    // Covers both actions, as the messages were not cleared in between: closing a sheet is no
    // error and says nothing.
    EXPECT_TRUE(said.isEmpty());
}

// Even with a table ready to be picked, the action must not open a seat sheet on a place that has
// gone, and the parked cart stays where it was.
TEST_F(MovesTest, ATopBarGoneBetweenTheSheetsEndsTheMove) {
    container.notifier(activeOrdersProvider).saveItems("T1-S2", {line("a", 1)});
    shown = false;
    // Seat 1 is a prepared answer that must never be asked for.
    MoveCase c{"gone", Action::mergeSeat, 1, 2, {}, {}, {}, {{4}}, 1, {}, true, "", {}, {}, {}};
    act(c);
    EXPECT_TRUE(seatRequests.empty());
    EXPECT_TRUE(said.isEmpty());
    EXPECT_EQ(parkedNow(), (Parked{{"T1-S2", {"a"}}}));
}

// A seat moved on this till moves its kitchen orders for every device; the open cart follows.
TEST_F(MovesTest, AMovedSeatReachesAnotherDevice) {
    // From here the request passes through the real service and changes the documents.
    forwardToCloud = true;
    writeOrder({"o1", 2, 1});
    // Seat 0 belongs to the customer on seat 1, so this order must arrive at T7 S4 along with o1.
    writeOrder({"o2", 2, 0});
    container.notifier(currentOrderProvider).selectTableAndSeat(2, 1);
    settle();
    MoveCase c{"cloud", Action::moveSeat, 2, 1, {}, {}, {}, {{7}}, 4, {}, true, "", {}, {}, {}};
    act(c);
    EXPECT_EQ(said, QStringList{"Moved T2 S1 to T7 S4."});

    // A second device reads the documents through its own database handle, so a change known only
    // to the till's providers would not pass.
    const testing_support::EngineDevice other = device();
    for (const QString id : {"o1", "o2"}) {
        auto reading = other.db.doc("restaurants/u1/waiter_orders/" + id).get();
        const auto snapshot = run(std::move(reading));
        EXPECT_EQ(snapshot.data().value("tableNumber").toLongLong(), 7) << id.toStdString();
        EXPECT_EQ(snapshot.data().value("seatNumber").toLongLong(), 4) << id.toStdString();
    }
    const CurrentOrder &cart = container.read(currentOrderProvider);
    // The cart had no lines and follows all the same, so the next item is added at the new seat.
    EXPECT_EQ(cart.tableNumber, 7);
    EXPECT_EQ(cart.seatNumber, 4);
}

}  // namespace

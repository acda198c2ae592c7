/*
 * Carries out the moves and merges by asking for a target, checking the floor again once the
 * sheets have answered, and then shifting the open cart, the parked carts and the kitchen orders,
 * in that order. Floor does the reading and writing for all four actions, while pickTargetSeat is
 * shared by the two seat actions. The cart steps run without a suspension and come before the
 * awaited kitchen write, whose result only picks the closing message. When the open cart took
 * part, its new seat is selected last. Seats 0 and 1 of a table count as the same customer in the
 * comparisons, though their parked carts have separate keys.
 */
#include "features/cashier/tables/table_moves.h"

#include "core/state/provider_container.h"
#include "features/cashier/billing/table_services.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/waiter/live/live_order_providers.h"

#include <algorithm>
#include <set>

namespace features::cashier {

namespace {

// Seat 0 means the whole table. Reading it as 1 lets an order for seat 0 and one for seat 1 match
// as one customer; other numbers pass unchanged.
int64_t readAsOne(int64_t seat) {
    return seat == 0 ? 1 : seat;
}

// The floor as one action sees it at one moment: the open cart, the parked carts and the live
// kitchen orders, with the writes the action makes on the parked and open carts.
class Floor {
public:
    // Holds a reference and no snapshot, so each method reads the container again and a check made
    // after a co_await sees what changed meanwhile. The container must outlive every copy of this
    // object.
    explicit Floor(state::ProviderContainer &container) : c_(container) {}

    const CurrentOrder &cart() const { return c_.read(currentOrderProvider); }
    bool cartIsDiningOn(int64_t table) const {
        return cart().orderType == QLatin1String("Dining") && cart().tableNumber == table;
    }
    // The open cart's seat on `table`, read as 1.
    std::optional<int64_t> cartSeatOn(int64_t table) const {
        // A cart on the table with no seat chosen gives none here, whereas parkCartForMove treats
        // such a cart as seat 1.
        if (!cartIsDiningOn(table) || !cart().seatNumber) return std::nullopt;
        return readAsOne(*cart().seatNumber);
    }
    // A cart without lines can still be tied to kitchen orders, so isEmpty alone does not tell
    // whether it is in use.
    bool cartHasKitchenLinks() const { return !c_.read(orderSideProvider).linkedWaiterOrders.isEmpty(); }

    const std::vector<WaiterOrder> &liveOrders() const {
        return features::waiter::servedList(c_.read(features::waiter::activeOrdersStreamProvider));
    }
    std::vector<WaiterOrder> liveOn(int64_t table, std::optional<int64_t> seatAsOne = std::nullopt) const {
        // The orders are copied, so the list stays whole while a move is awaited and the live list
        // changes. The seat asked for must already be read as 1: asking for 1 finds orders on
        // seats 0 and 1, and asking for 0 would find none.
        std::vector<WaiterOrder> orders;
        for (const WaiterOrder &o : liveOrders())
            if (o.tableNumber == table && (!seatAsOne || readAsOne(o.seatNumber) == *seatAsOne)) orders.push_back(o);
        return orders;
    }
    QSet<int64_t> openSeats(int64_t table) const { return c_.read(waiterOpenSeatsForTableProvider(table)); }

    ActiveOrdersNotifier &parked() const { return c_.notifier(activeOrdersProvider); }
    // Gives the seat numbers as stored, 0 included, because reading or clearing a parked cart
    // needs its real key.
    std::vector<int64_t> parkedSeats(int64_t table) const { return parked().getOccupiedSeats(table); }
    std::set<int64_t> parkedSeatsAsOne(int64_t table) const {
        std::set<int64_t> seats;
        for (int64_t s : parkedSeats(table)) seats.insert(readAsOne(s));
        return seats;
    }
    bool hasParked(const QString &key) const { return !parked().getItems(key).empty(); }

    // Seats of `table` that have a customer: open kitchen seats, parked seats and the open cart.
    std::set<int64_t> takenSeats(int64_t table) const {
        // Starts from extraTaken's two sources and adds the kitchen seats. An open cart counts
        // even without lines, which is why moveWholeTable makes its own checks on the target.
        std::set<int64_t> taken = parkedSeatsAsOne(table);
        for (int64_t s : openSeats(table)) taken.insert(s);
        if (const auto seat = cartSeatOn(table)) taken.insert(*seat);
        return taken;
    }
    // Seats a pick sheet should show taken beside the table's kitchen seats.
    std::set<int64_t> extraTaken(int64_t table) const {
        std::set<int64_t> extra = parkedSeatsAsOne(table);
        if (const auto seat = cartSeatOn(table)) extra.insert(*seat);
        return extra;
    }

    // Tells whether a seat has something to move: a kitchen order, an open cart with lines, or
    // parked lines. An empty open cart does not count.
    bool anythingOn(int64_t table, int64_t seat) const {
        if (!liveOn(table, seat).empty()) return true;
        if (cartSeatOn(table) == seat && !cart().isEmpty()) return true;
        if (hasParked(seatKeyOf(table, seat))) return true;
        // Lines parked for the whole table lie under the key of seat 0, so seat 1 has to look
        // there as well.
        return seat == 1 && hasParked(seatKeyOf(table, 0));
    }

    void appendParked(const QString &key, const std::vector<BillItem> &lines) const {
        // Returning early keeps an empty cart from being saved as a parked one.
        if (lines.empty()) return;
        // saveItems is given the full list, so the new lines go after those already parked: two
        // parked and three added are saved as five.
        std::vector<BillItem> joined = parked().getItems(key);
        joined.insert(joined.end(), lines.begin(), lines.end());
        parked().saveItems(key, std::move(joined));
    }

    // Parks the open cart on `target` when it sits on one of `sources` (and on `sourceSeat`, read
    // as 1, when given); the seat it went to, or none.
    std::optional<int64_t> parkCartForMove(const std::vector<int64_t> &sources, int64_t target,
                                           std::optional<int64_t> forcedSeat, std::optional<int64_t> sourceSeat) const {
        // This refers to the provider's own cart, so the seat and the lines are copied out before
        // clearActiveSeat changes it.
        const CurrentOrder &open = cart();
        if (open.orderType != QLatin1String("Dining") || !open.tableNumber) return std::nullopt;
        if (std::find(sources.begin(), sources.end(), *open.tableNumber) == sources.end()) return std::nullopt;
        // A cart with no seat is read as 0 and then as 1, so it moves along with seat 1.
        if (sourceSeat && readAsOne(open.seatNumber.value_or(0)) != *sourceSeat) return std::nullopt;
        // Without a forced seat the cart keeps its number: seat 3 stays 3, seat 0 stays 0, and a
        // missing seat becomes 1.
        const int64_t seat = forcedSeat ? *forcedSeat : open.seatNumber.value_or(1);
        // An empty cart is still cleared and its seat returned, so the caller selects the target
        // even though no lines were parked.
        const std::vector<BillItem> lines = open.isEmpty() ? std::vector<BillItem>() : open.foldedItems();
        // Clearing first drops the cart's own parked copy, so its lines land once.
        c_.notifier(currentOrderProvider).clearActiveSeat();
        appendParked(seatKeyOf(target, seat), lines);
        return seat;
    }

    // The open cart on `table`/`seat` (read as 1) joins the lines parked there.
    bool foldCartInto(int64_t table, int64_t seat) const {
        // For a cart that sits on the target of a merge. Its lines go into the parked cart, where
        // the incoming lines are added too, and true tells the caller to select the seat again. An
        // empty cart also gives true.
        if (cartSeatOn(table) != seat) return false;
        const std::vector<BillItem> lines = cart().isEmpty() ? std::vector<BillItem>() : cart().foldedItems();
        c_.notifier(currentOrderProvider).clearActiveSeat();
        appendParked(seatKeyOf(table, seat), lines);
        return true;
    }

    // Moves the parked carts of `source` to `target` (onto `ontoSeat`, else the same seat),
    // only those of `onlySeat` (read as 1) when given.
    void migrateDrafts(int64_t source, int64_t target, std::optional<int64_t> ontoSeat,
                       std::optional<int64_t> onlySeat) const {
        // Walks a copy of the seat list, since the loop clears and saves parked carts as it goes.
        for (int64_t k : parkedSeats(source)) {
            if (onlySeat && readAsOne(k) != *onlySeat) continue;
            const QString from = seatKeyOf(source, k);
            // With ontoSeat given, several carts can land on one key. Moving seat 1 of T3 to T5 S2
            // takes the carts of seats 0 and 1, and both are joined under T5 S2.
            const QString to = seatKeyOf(target, ontoSeat ? *ontoSeat : k);
            if (from == to) continue;
            // The copy must be taken before clearSeat, or there would be nothing left to append.
            const std::vector<BillItem> lines = parked().getItems(from);
            parked().clearSeat(from);
            appendParked(to, lines);
        }
    }

    void select(int64_t table, int64_t seat) const {
        c_.notifier(currentOrderProvider).selectTableAndSeat(table, seat);
    }

    QCoro::Task<utils::Result<>> moveOrders(std::vector<WaiterOrder> orders, int64_t seat, int64_t table) const {
        return c_.read(tableServicesProvider).moveOrders(std::move(orders), seat, table);
    }
    // True when there was nothing to move or the move went through.
    QCoro::Task<bool> moveAll(std::vector<WaiterOrder> orders, int64_t seat, int64_t table) const {
        // An empty list counts as success without a call to the service, so moving a seat that has
        // only parked lines still ends with the success message.
        if (orders.empty()) co_return true;
        auto moving = moveOrders(std::move(orders), seat, table);
        const utils::Result<> moved = co_await std::move(moving);
        co_return moved.ok();
    }

private:
    state::ProviderContainer &c_;
};

QString seatName(int64_t table, int64_t seat) {
    return QStringLiteral("T%1 S%2").arg(table).arg(seat);
}

// The choice of a single-choice table pick, or none.
std::optional<int64_t> single(const std::optional<std::vector<int64_t>> &choice) {
    // A cancelled sheet and one confirmed with no table are treated alike.
    if (!choice || choice->empty()) return std::nullopt;
    return choice->front();
}

std::set<int64_t> tableSetOf(const std::vector<int64_t> &tables) {
    return {tables.begin(), tables.end()};
}

// What moving or merging a seat asks: a table, then a seat on it.
struct SeatPickTexts {
    QString tableTitle;
    QString tableSubtitle;
    QString seatTitle;  // %1: the table picked
    QString seatSubtitle;
    // Left false for a move, which needs a free seat, and set for a merge, which needs a customer
    // to join.
    bool occupiedOnly = false;
};

// The table and seat that seat `s` of table `a` goes to; none on a cancel, once the screen is
// gone, or for the seat itself.
QCoro::Task<std::optional<std::pair<int64_t, int64_t>>> pickTargetSeat(PickSheets sheets,
                                                                       TableMoves::StillShown stillShown,
                                                                       const Floor floor, int64_t a, int64_t s,
                                                                       SeatPickTexts texts) {
    // The parameters are taken by value because the caller's temporaries, such as the texts, are
    // destroyed while this coroutine is still waiting for the sheet.
    auto tablePick = sheets.pickTables(TablePickRequest{texts.tableTitle, texts.tableSubtitle, {}});
    const auto t = single(co_await std::move(tablePick));
    // The screen can go away while the first sheet is open, and this check keeps the second one
    // from opening over nothing.
    if (!t || !stillShown()) co_return std::nullopt;

    SeatPickRequest seatRequest{*t, texts.seatTitle.arg(*t), texts.seatSubtitle, {}};
    // Marks the seat being moved, which is only on show when the same table was picked: for T3 S2
    // going to T3 it is seat 2, for T3 S2 going to T5 there is none.
    if (*t == a) seatRequest.options.hereNow = s;
    seatRequest.options.extraOccupied = floor.extraTaken(*t);
    seatRequest.options.occupiedOnly = texts.occupiedOnly;
    auto seatPick = sheets.pickSeat(std::move(seatRequest));
    const auto n = co_await std::move(seatPick);
    // Another seat on the same table is a valid target; only the very same seat is dropped.
    if (!n || (*t == a && *n == s)) co_return std::nullopt;
    co_return std::make_pair(*t, *n);
}

}  // namespace

TableMoves::TableMoves(state::ProviderContainer &container, PickSheets sheets, Say say, StillShown stillShown)
    : container_(&container), sheets_(std::move(sheets)), say_(std::move(say)), stillShown_(std::move(stillShown)) {}

QCoro::Task<> TableMoves::moveSeat(int64_t a, int64_t s) const {
    // A coroutine method holds just a pointer to its object, which may be gone when a sheet
    // answers. After a suspension the code below uses only self and its own locals.
    const TableMoves self = *this;  // this call's own copy
    const Floor floor(*self.container_);
    auto picking = pickTargetSeat(
        self.sheets_, self.stillShown_, floor, a, s,
        {QStringLiteral("Move %1 to…").arg(seatName(a, s)),
         QStringLiteral("Pick the table, then the seat — same table works for a seat shift. The kitchen sees the "
                        "change instantly; paper already printed keeps the old number."),
         QStringLiteral("Which seat on T%1?"),
         QStringLiteral("Taken seats are their own customers — use Merge to join bills instead.")});
    const auto target = co_await std::move(picking);
    if (!target) co_return;
    const auto [t, n] = *target;

    // The seat may have been filled while the sheets were open, so it is checked again here,
    // before anything is changed.
    if (floor.takenSeats(t).contains(n)) {
        self.say_(QStringLiteral("%1 was just taken — pick another.").arg(seatName(t, n)));
        co_return;
    }
    // The source can also have emptied meanwhile; stopping here avoids reporting a move of
    // nothing.
    if (!floor.anythingOn(a, s)) {
        self.say_(QStringLiteral("Nothing active on %1 to move.").arg(seatName(a, s)));
        co_return;
    }
    // The cart goes first because clearing it drops its own parked copy. Were migrateDrafts to run
    // before it, that copy would reach the target and the cart's lines would then be added a
    // second time.
    const auto cartSeat = floor.parkCartForMove({a}, t, n, s);
    floor.migrateDrafts(a, t, n, s);
    // Moving seat 1 takes the kitchen orders of seats 0 and 1, and both arrive on seat n.
    auto moving = floor.moveAll(floor.liveOn(a, s), n, t);
    const bool ok = co_await std::move(moving);
    // Only when the open cart itself moved; otherwise the cashier stays on the cart they were
    // working on.
    if (cartSeat) floor.select(t, n);
    self.say_(ok ? QStringLiteral("Moved %1 to %2.").arg(seatName(a, s), seatName(t, n))
                 : QStringLiteral("Could not move — the seat may have just closed. Retry."));
}

QCoro::Task<> TableMoves::mergeSeat(int64_t a, int64_t s) const {
    const TableMoves self = *this;
    const Floor floor(*self.container_);
    auto picking = pickTargetSeat(
        self.sheets_, self.stillShown_, floor, a, s,
        {QStringLiteral("Merge %1 into…").arg(seatName(a, s)),
         QStringLiteral("Pick the customer they joined — the table, then their seat. Both become one bill."),
         QStringLiteral("Whose seat on T%1?"), QStringLiteral("Green seats are customers to join — one bill after."),
         true});
    const auto target = co_await std::move(picking);
    if (!target) co_return;
    const auto [t, n] = *target;

    // The reverse of the test in moveSeat: a merge needs somebody on the target seat, and that
    // customer may have left while the sheets were open.
    if (!floor.takenSeats(t).contains(n)) {
        self.say_(QStringLiteral("That customer just left %1 — use Move instead.").arg(seatName(t, n)));
        co_return;
    }
    if (!floor.anythingOn(a, s)) {
        self.say_(QStringLiteral("Nothing active on %1 to merge.").arg(seatName(a, s)));
        co_return;
    }
    const auto cartSeat = floor.parkCartForMove({a}, t, n, s);
    // The single open cart sits on the source or on the target, not both, so the target is tried
    // only when the source did not have it.
    const bool tookTarget = !cartSeat && floor.foldCartInto(t, n);
    // Seat 1 of the target may also have lines parked for the whole table. They are moved under
    // seat 1's key so that the bill is in one place: two lines on seat 0 and three on seat 1
    // become five on seat 1.
    if (n == 1) {
        const QString wholeTable = seatKeyOf(t, 0);
        const std::vector<BillItem> lines = floor.parked().getItems(wholeTable);
        if (!lines.empty()) {
            floor.parked().clearSeat(wholeTable);
            floor.appendParked(seatKeyOf(t, 1), lines);
        }
    }
    floor.migrateDrafts(a, t, n, s);

    std::vector<WaiterOrder> orders = floor.liveOn(a, s);
    // The same for the kitchen: the target's orders on seat 0 are added to the list and get
    // rewritten to seat 1 with the rest. The id check keeps an order from being sent twice.
    if (n == 1) {
        for (const WaiterOrder &o : floor.liveOn(t)) {
            if (o.seatNumber != 0) continue;
            const bool listed =
                std::any_of(orders.begin(), orders.end(), [&o](const WaiterOrder &x) { return x.id == o.id; });
            if (!listed) orders.push_back(o);
        }
    }
    auto moving = floor.moveAll(std::move(orders), n, t);
    const bool ok = co_await std::move(moving);
    // Selected in both cases, because the open cart was cleared whether it came from the source or
    // was already on the target.
    if (cartSeat || tookTarget) floor.select(t, n);
    self.say_(ok ? QStringLiteral("Merged %1 into %2 — one bill now.").arg(seatName(a, s), seatName(t, n))
                 : QStringLiteral("Could not merge — the seat may have just closed. Retry."));
}

QCoro::Task<> TableMoves::moveWholeTable(int64_t a) const {
    const TableMoves self = *this;
    const Floor floor(*self.container_);
    TablePickRequest tableRequest{
        QStringLiteral("Move T%1 to…").arg(a),
        QStringLiteral("Everything cooking follows. The kitchen sees the new table instantly; "
                       "paper already printed keeps the old number."),
        {}};
    // The table itself is not offered, so source and target differ from here on.
    tableRequest.options.exclude = {a};
    auto tablePick = self.sheets_.pickTables(std::move(tableRequest));
    const auto t = single(co_await std::move(tablePick));
    if (!t) co_return;

    // Refuses a target where the open cart has lines or kitchen links. A cart there with neither
    // does not block the move and is dealt with further down.
    if (floor.cartIsDiningOn(*t) && (!floor.cart().isEmpty() || floor.cartHasKitchenLinks())) {
        self.say_(QStringLiteral("Your open cart is on T%1 — use Merge instead, or clear it.").arg(*t));
        co_return;
    }
    // Asks for kitchen and parked seats directly, since takenSeats would also count the empty open
    // cart that was just let through.
    if (!floor.openSeats(*t).isEmpty() || !floor.parkedSeats(*t).empty()) {
        self.say_(QStringLiteral("T%1 has customers — pick a free table, or use Merge instead.").arg(*t));
        co_return;
    }
    // The kitchen orders of A by seat (read as 1), seats in the order they first occur.
    std::vector<std::pair<int64_t, std::vector<WaiterOrder>>> groups;
    // Grouped because moveOrders takes one seat for the whole list it is given. Orders on seats 0,
    // 2, 1 and 2 make two groups of two, seat 1 and then seat 2, so those of seat 0 arrive on the
    // new table as seat 1.
    for (const WaiterOrder &o : floor.liveOn(a)) {
        const int64_t seat = readAsOne(o.seatNumber);
        auto group = std::find_if(groups.begin(), groups.end(), [seat](const auto &g) { return g.first == seat; });
        if (group == groups.end()) {
            groups.push_back({seat, {}});
            // push_back may reallocate the vector and invalidate the iterator, so it is taken
            // again.
            group = groups.end() - 1;
        }
        group->second.push_back(o);
    }
    const bool cartWithLinesOnA = floor.cartIsDiningOn(a) && !floor.cart().isEmpty();
    if (groups.empty() && !cartWithLinesOnA && floor.parkedSeats(a).empty()) {
        self.say_(QStringLiteral("Nothing active on T%1 to move.").arg(a));
        co_return;
    }
    // No seat is forced and none is asked for, so the cart goes whatever its seat and keeps its
    // number on the new table.
    std::optional<int64_t> reselect = floor.parkCartForMove({a}, *t, std::nullopt, std::nullopt);
    // A cart already on the target got past the check above only because it was empty and
    // unlinked. It is cleared here, and its seat is selected again once the orders have moved.
    if (floor.cartIsDiningOn(*t)) {
        reselect = floor.cart().seatNumber.value_or(1);
        floor.parkCartForMove({*t}, *t, *reselect, std::nullopt);
    }
    // Every parked cart keeps its seat number, including seat 0, so only the table part of the key
    // changes.
    floor.migrateDrafts(a, *t, std::nullopt, std::nullopt);
    bool ok = true;
    for (auto &[seat, orders] : groups) {
        auto moving = floor.moveOrders(std::move(orders), seat, *t);
        const utils::Result<> move = co_await std::move(moving);
        const bool moved = move.ok();
        // The move has been awaited before this line, so one failed group does not stop the
        // others; it only makes the final message the failure one.
        ok = ok && moved;
    }
    if (reselect) floor.select(*t, *reselect);
    self.say_(ok ? QStringLiteral("Moved T%1 to T%2.").arg(a).arg(*t)
                 : QStringLiteral("Some orders could not move — check the table and retry."));
}

QCoro::Task<> TableMoves::mergeIntoTable(int64_t a) const {
    const TableMoves self = *this;
    const Floor floor(*self.container_);
    TablePickRequest tableRequest{QStringLiteral("Merge tables into T%1").arg(a),
                                  QStringLiteral("Their orders move here and become one bill."),
                                  {}};
    tableRequest.options.exclude = {a};
    tableRequest.options.multi = true;
    tableRequest.options.occupiedOnly = true;
    auto tablePick = self.sheets_.pickTables(std::move(tableRequest));
    const auto chosen = co_await std::move(tablePick);
    if (!chosen || chosen->empty()) co_return;
    const std::vector<int64_t> &p = *chosen;
    // Used for lookups by table number while the orders are gathered; p stays the list to walk.
    const std::set<int64_t> pSet = tableSetOf(p);

    const QSet<int64_t> openOnA = floor.openSeats(a);
    // Everything joins one seat of the receiving table: the lowest with an open kitchen order, or
    // 1 when there is none. Open seats 4, 2 and 3 give 2.
    const int64_t b = openOnA.isEmpty() ? 1 : *std::min_element(openOnA.begin(), openOnA.end());

    std::vector<WaiterOrder> orders;
    // Orders already on the receiving table are not in this list, so they keep the seat they have.
    for (const WaiterOrder &o : floor.liveOrders())
        if (pSet.contains(o.tableNumber)) orders.push_back(o);
    const CurrentOrder &open = floor.cart();
    // A cart without lines on one of the chosen tables does not make a merge worthwhile by itself,
    // though it is still cleared and reselected below when something else is merged.
    const bool cartOnP = open.orderType == QLatin1String("Dining") && open.tableNumber &&
                         pSet.contains(*open.tableNumber) && !open.isEmpty();
    const bool parkedOnP =
        std::any_of(p.begin(), p.end(), [&floor](int64_t t) { return !floor.parkedSeats(t).empty(); });
    if (orders.empty() && !cartOnP && !parkedOnP) {
        self.say_(QStringLiteral("Nothing to merge on those tables."));
        co_return;
    }
    // The seats are dropped on the way: lines and orders from T4 S1, T4 S3 and T6 S2 all land on
    // seat b.
    const auto cartSeat = floor.parkCartForMove(p, a, b, std::nullopt);
    // Folds the open cart only when it is on seat b; a cart on another seat of the receiving table
    // is left open as it is.
    const bool tookTarget = !cartSeat && floor.foldCartInto(a, b);
    for (int64_t table : p) floor.migrateDrafts(table, a, b, std::nullopt);
    auto moving = floor.moveAll(std::move(orders), b, a);
    const bool ok = co_await std::move(moving);
    if (cartSeat || tookTarget) floor.select(a, b);
    const auto k = p.size();
    self.say_(ok ? QStringLiteral("Merged %1 table%2 into T%3 — one bill now.")
                       .arg(k)
                       .arg(k == 1 ? QString() : QStringLiteral("s"))
                       .arg(a)
                 : QStringLiteral("Could not merge. Try again."));
}

}  // namespace features::cashier

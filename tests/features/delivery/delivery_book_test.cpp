/*
 * Checks the delivery order index on its own, then through the providers that read it, then
 * through the sync that carries an order's payment onto its saved bill. Orders reach the book as
 * batches of changes: straight through apply() or put() in the index tests, and through an emitter
 * that stands behind deliveryBookProvider in the others. The provider test keeps a plain map of
 * the same orders beside the book and recomputes each figure from it after every batch. That makes
 * the expected values independent of the book's indexes. The clock instance is global, so the test
 * that replaces it must put it back at its end.
 */
#include "features/delivery/delivery_book.h"
#include "features/delivery/delivery_bill_syncs.h"
#include "features/delivery/delivery_providers.h"

#include "core/database/repositories/bill_repository.h"
#include "core/state/provider_watcher.h"
#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/waiter_providers.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace features::delivery;
using Changes = DeliveryBook::Changes;
using features::waiter::waiterOrderServiceProvider;

namespace {

// Every time in these tests falls in March 2026 and is local, so at(10, 0) is the local midnight
// that starts the 10th.
DateTime at(int day, int hour, int minute = 0) {
    return DateTime::local(2026, 3, day, hour, minute);
}

// A delivery time also fills in the payment and the rider, both derived from the length of the id
// so that orders differ. "lunch" has 5 letters, giving 105 collected and rider r1; "midnight" has
// 8, giving 108 and rider r0. The status is not derived from the delivery time, so the caller must
// pass a pair that fits.
WaiterOrder order(const QString &id, OrderStatus status, const DateTime &created,
                  std::optional<DateTime> deliveredAt = std::nullopt) {
    WaiterOrder o;
    o.id = id;
    o.orderType = QStringLiteral("Delivery");
    o.status = status;
    o.createdAt = created;
    o.deliveredAt = deliveredAt;
    if (deliveredAt) {
        o.paymentMethod = QStringLiteral("Cash");
        o.collectedAmount = 100 + id.size();
        o.assignedDeliveryBoyId = QStringLiteral("r%1").arg(id.size() % 2);
        o.assignedDeliveryBoyName = QStringLiteral("Rider %1").arg(id.size() % 2);
    }
    return o;
}

// Keeps the sequence of the orders, so comparing two of these lists checks the sorting as well as
// the membership.
QStringList idsOf(const Orders &orders) {
    QStringList ids;
    for (const WaiterOrder &o : orders) ids << o.id;
    return ids;
}

// Builds one batch in which each order is keyed by its own id. With reset set, the batch stands
// for a whole new list instead of an update to the present one.
Changes changed(std::initializer_list<WaiterOrder> orders, bool reset = false) {
    Changes c;
    c.reset = reset;
    for (const WaiterOrder &o : orders) c.changed.emplace_back(o.id, o);
    return c;
}

}  // namespace

// Orders "a" and "d" sit on either side of the range for the 10th: 23:59 the evening before is
// out, while midnight of the 11th is in because the upper bound is inclusive. Results come newest
// first, hence d, c, b.
TEST(DeliveryBookTest, BoundsTakeBothEndsAndAnOpenEndTakesEverythingLater) {
    DeliveryBook book;
    for (const WaiterOrder &o : {order("a", OrderStatus::placed, at(9, 23, 59)), order("b", OrderStatus::placed, at(10, 0)),
                                 order("c", OrderStatus::placed, at(10, 12)), order("d", OrderStatus::placed, at(11, 0)),
                                 order("e", OrderStatus::placed, at(12, 9))})
        book.put(o.id, o);
    struct Case {
        const char *what;
        DateTime from;
        std::optional<DateTime> to;
        QStringList ids;
    };
    const std::vector<Case> cases = {
        {"one calendar day, both midnights", at(10, 0), at(11, 0), {"d", "c", "b"}},
        {"open end", at(10, 12), std::nullopt, {"e", "d", "c"}},
        {"nothing inside", at(10, 13), at(10, 23), {}},
        {"one instant", at(10, 12), at(10, 12), {"c"}},
    };
    for (const Case &c : cases) EXPECT_EQ(idsOf(book.createdWithin(c.from, c.to)), c.ids) << c.what;
}

TEST(DeliveryBookTest, AChangeMovesAnOrderBetweenDaysAndARemovalOrResetForgetsIt) {
    DeliveryBook book;
    book.apply(changed({order("x", OrderStatus::outForDelivery, at(9, 22)), order("y", OrderStatus::placed, at(10, 9))},
                       true));
    // "x" is still out for delivery and has no delivery time, so it must not appear among
    // deliveries yet.
    EXPECT_TRUE(book.deliveredWithin(at(10, 0), at(11, 0)).empty());
    // Yesterday's order delivered this morning: in today's deliveries, still created yesterday.
    book.apply(changed({order("x", OrderStatus::delivered, at(9, 22), at(10, 0, 30))}));
    EXPECT_EQ(idsOf(book.deliveredWithin(at(10, 0), at(11, 0))), QStringList({"x"}));
    EXPECT_EQ(idsOf(book.createdWithin(at(10, 0), at(11, 0))), QStringList({"y"}));
    // "y" qualifies by its creation and "x" only by its delivery. The result is sorted by creation
    // time, so "y" from 09:00 on the 10th precedes "x" from 22:00 on the 9th.
    EXPECT_EQ(idsOf(book.touching(at(10, 0), at(11, 0))), QStringList({"y", "x"})) << "each once, newest created first";
    // Its creation time corrected to today: the old index entry goes.
    book.apply(changed({order("x", OrderStatus::delivered, at(10, 8), at(10, 9, 30))}));
    // The range starts on the 9th on purpose: an index entry left behind at 22:00 that day would
    // show "x" a second time.
    EXPECT_EQ(idsOf(book.createdWithin(at(9, 0), at(11, 0))), QStringList({"y", "x"}));
    EXPECT_EQ(book.size(), 2u);

    Changes gone;
    // Removing an id the book never held must do nothing, and must not stop the other removals in
    // the batch.
    gone.removed = {"y", "never there"};
    book.apply(gone);
    EXPECT_EQ(idsOf(book.all()), QStringList({"x"}));
    book.apply(changed({order("z", OrderStatus::placed, at(10, 10))}, true));
    EXPECT_EQ(idsOf(book.all()), QStringList({"z"}));
    // "x" was delivered at 09:30 on the 10th, inside this open range, so a stale delivery entry
    // would surface here. "z" has no delivery time and cannot hide the result.
    EXPECT_TRUE(book.deliveredWithin(at(1, 0), std::nullopt).empty()) << "a reset empties the delivery index too";
}

// The day's figures read from the book's indexes must equal the figures over every order, after
// every kind of change, for both kinds of business day and for a report range.
class DeliveryBookProvidersTest : public ::testing::TestWithParam<bool> {};

TEST_P(DeliveryBookProvidersTest, DayFiguresEqualTheFiguresOverEveryOrder) {
    testing_support::LocalBoxes boxes;
    const bool closedDay = GetParam();
    // The clock stands at 15:00 on the 10th, which makes the 10th the calendar day that the run
    // without a day close expects.
    ManualClock clock(at(10, 15).microsecondsSinceEpoch());
    Clock::setInstance(&clock);
    std::optional<DateTime> dayStart = closedDay ? std::optional<DateTime>(at(10, 4)) : std::nullopt;

    state::StreamEmitter<Changes> feed;
    state::ProviderContainer c({
        deliveryBookProvider.overrideWith([&](state::Ref &) { return deliveryBookStream(feed.stream()); }),
        features::dayclose::businessDayStartProvider.overrideWithValue(
            state::AsyncValue<std::optional<DateTime>>::data(dayStart)),
        deliveryReportDatesProvider.overrideWithValue(ReportDates{at(9, 0), at(10, 0)}),
    });
    // What the day close's live value gives the order service.
    c.read(waiterOrderServiceProvider).businessDay().setStart(dayStart);
    // These subscriptions live until the test ends, so the three providers have a listener while
    // each batch arrives.
    std::vector<state::ProviderSubscription> keep;
    keep.push_back(c.listen(todaysDeliveryOrdersProvider, state::Listener<Orders>([](auto, auto &) {})));
    keep.push_back(c.listen(deliveryBoysTodayProvider, state::Listener<std::vector<DeliveryBoyToday>>([](auto, auto &) {})));
    keep.push_back(c.listen(reportDeliveryProvider, state::Listener<DeliveryReport>([](auto, auto &) {})));

    // The reference copy, keyed by id. It is changed only in send(), alongside the feed, so the
    // two describe the same orders at each check.
    QMap<QString, WaiterOrder> truth;
    // The two kinds of day differ at both ends. After a close, the day starts strictly after 04:00
    // and has no upper limit; the calendar day includes its first midnight and excludes the next.
    // So "midnight" counts only in the calendar day, and "ordered for later" on the 11th only
    // after a close.
    auto inDay = [&](const DateTime &t) {
        if (closedDay) return t.isAfter(at(10, 4));
        return !t.isBefore(at(10, 0)) && t.isBefore(at(11, 0));
    };
    auto check = [&](const char *step) {
        Orders all;
        for (const WaiterOrder &o : truth) all.push_back(o);
        // std::sort does not keep equal elements in place, so the comparison with the book needs
        // distinct creation times. Give each order added to this test its own.
        std::sort(all.begin(), all.end(), [](const WaiterOrder &a, const WaiterOrder &b) {
            return a.createdAt.isAfter(b.createdAt);
        });
        Orders today;
        for (const WaiterOrder &o : all)
            if (o.status != OrderStatus::cancelled && inDay(o.createdAt)) today.push_back(o);
        // The batch must be worked through before the reads below, or they could compare old
        // figures with the new reference.
        c.flush();
        EXPECT_EQ(idsOf(c.read(todaysDeliveryOrdersProvider)), idsOf(today)) << step;
        EXPECT_EQ(c.read(deliveryBoysTodayProvider), deliveryBoysToday(all, inDay)) << step;
        EXPECT_EQ(c.read(reportDeliveryProvider), deliveryReport(all, *c.read(settingsProvider), at(9, 0), at(10, 0)))
            << step;
        EXPECT_EQ(idsOf(ordersOf(c.read(recentDeliveriesProvider))), idsOf(all)) << step;
    };
    // Removals are applied before changes, so an id in both lists would stay in the reference with
    // its changed value.
    auto send = [&](const Changes &changes) {
        if (changes.reset) truth.clear();
        for (const QString &id : changes.removed) truth.remove(id);
        for (const auto &[id, o] : changes.changed) truth.insert(id, o);
        feed.add(changes);
    };

    // Each order sits at a boundary or has a status that matters. "before close" was created and
    // delivered before 04:00, so it belongs to the calendar day but not to the day after the
    // close.
    send(changed({order("last week", OrderStatus::delivered, at(3, 12), at(3, 13)),
                  order("before close", OrderStatus::delivered, at(10, 3), at(10, 3, 40)),
                  order("yesterday late", OrderStatus::outForDelivery, at(9, 23, 30)),
                  order("midnight", OrderStatus::delivered, at(10, 0), at(10, 0, 50)),
                  order("morning", OrderStatus::ready, at(10, 9)),
                  order("cancelled", OrderStatus::cancelled, at(10, 10)),
                  order("lunch", OrderStatus::delivered, at(10, 13), at(10, 13, 45)),
                  order("ordered for later", OrderStatus::placed, at(11, 12))},
                 true));
    check("first list");
    // Delivered at 04:20, this falls inside both kinds of day, while its creation at 23:30 on the
    // 9th stays outside both. It must change the riders' figures but not today's order list.
    send(changed({order("yesterday late", OrderStatus::delivered, at(9, 23, 30), at(10, 4, 20))}));
    check("yesterday's order delivered today");
    send(changed({order("morning", OrderStatus::cancelled, at(10, 9))}));
    check("an order cancelled");
    Changes removal;
    removal.removed = {"lunch"};
    send(removal);
    check("an order removed");
    send(changed({order("new", OrderStatus::delivered, at(10, 14), at(10, 14, 30))}, true));
    check("a fresh subscription");

    // The manual clock is a local object, so the global pointer to it has to be cleared before the
    // test returns.
    Clock::setInstance(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothBusinessDays, DeliveryBookProvidersTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "AfterADayClose" : "CalendarDay"; });

// What a listener that looked at the book at some stamp has to look at again.
TEST(DeliveryBookTest, ChangesSinceAStampAndWhenTheBookCannotTell) {
    DeliveryBook book;
    book.apply(changed({order("a", OrderStatus::placed, at(10, 9)), order("b", OrderStatus::placed, at(10, 9))}, true));
    // The stamp marks a position in the book's run of changes. After it, "b" changes and "c" is
    // added and then removed, so only "b" is left to visit.
    const uint64_t seen = book.stamp();
    book.apply(changed({order("b", OrderStatus::ready, at(10, 9)), order("c", OrderStatus::placed, at(10, 10))}));
    Changes gone;
    gone.removed = {"c"};
    book.apply(gone);
    QStringList since;
    EXPECT_TRUE(book.changedSince(seen, [&](const WaiterOrder &o) { since << o.id; }));
    EXPECT_EQ(since, QStringList({"b"})) << "a removed order needs no look";
    since.clear();
    // A listener that is up to date gets true and no visits, which differs from the false that
    // means the book cannot tell.
    EXPECT_TRUE(book.changedSince(book.stamp(), [&](const WaiterOrder &o) { since << o.id; }));
    EXPECT_TRUE(since.isEmpty());

    // Emptied since: the listener must look at everything.
    const uint64_t beforeReset = book.stamp() - 1;
    book.apply(changed({order("d", OrderStatus::placed, at(10, 11))}, true));
    // On false the callback is not called at all, so a caller never acts on a partial list.
    EXPECT_FALSE(book.changedSince(beforeReset, [&](const WaiterOrder &o) { since << o.id; }));
    EXPECT_TRUE(since.isEmpty());

    // Too far behind: the oldest changes are forgotten.
    const uint64_t longAgo = book.stamp();
    // The keys o0 to o4999 are distinct although each order carries the id "o", so no put replaces
    // another. Each advances the stamp by one, which is why going back 10 stamps below yields
    // exactly 10 visits.
    for (int i = 0; i < 5'000; ++i) book.put(QStringLiteral("o%1").arg(i), order("o", OrderStatus::placed, at(10, 12)));
    EXPECT_FALSE(book.changedSince(longAgo, [](const WaiterOrder &) {}));
    int recent = 0;
    EXPECT_TRUE(book.changedSince(book.stamp() - 10, [&](const WaiterOrder &) { ++recent; }));
    EXPECT_EQ(recent, 10);
}

// The bill sync looks again only at orders changed since its last pass, unless the bills changed:
// a bill that reaches this till after its order was delivered takes the payment at the next list,
// whichever order that list changed.
TEST(DeliveryBillSyncTest, ALateBillTakesThePaymentAtTheNextListAndAChangedOrderIsFollowed) {
    testing_support::LocalBoxes boxes;
    state::StreamEmitter<Changes> feed;
    state::ProviderContainer container({deliveryBookProvider.overrideWith(
        [&feed](state::Ref &) { return deliveryBookStream(feed.stream()); })});
    QObject owner;
    state::ProviderWatcher *root = nullptr;
    // The callback uses root through a reference, and root is assigned only once the constructor
    // has returned. The first build is therefore started by the separate rebuild() call; running
    // it any earlier would dereference null.
    root = new state::ProviderWatcher(&owner, [&root] { root->watch(deliveryBillSyncProvider); }, container);
    root->rebuild();
    // Delivers one batch, then flushes the providers, then drains the event loop, so that the sync
    // has run before billOf() looks at the stored bill.
    const auto list = [&](Changes changes) {
        feed.add(std::move(changes));
        container.flush();
        testing_support::drainEvents();
    };
    // Reads the repository afresh on each call. The placeholder makes a missing bill show up as
    // such in a failure, not as a wrong payment method.
    const auto billOf = [](const char *id) {
        const auto bill = BillRepository().getByKitchenOrderId(QString::fromLatin1(id));
        return bill ? bill->paymentMethod : QStringLiteral("<none>");
    };

    WaiterOrder a = order("a", OrderStatus::delivered, at(10, 9), at(10, 10));
    a.paymentMethod = QStringLiteral("Card");
    WaiterOrder b = order("b", OrderStatus::placed, at(10, 11));
    list(changed({a, b}, true));

    Bill late;
    late.id = QStringLiteral("bill-a");
    late.billNumber = QStringLiteral("ZRB0007");
    late.kitchenOrderId = QStringLiteral("a");
    late.paymentMethod = QStringLiteral("COD");
    late.dateTime = at(10, 9);
    testing_support::runTask(BillRepository().save(late));
    b.status = OrderStatus::preparing;
    // This batch names only "b". The bill of "a" can change from COD to Card only if the sync
    // returns to orders that are not in the batch.
    list(changed({b}));
    EXPECT_EQ(billOf("a"), QStringLiteral("Card")) << "the bill arrived after the order's last change";

    // Nothing changes on a list of another order; a change of the order itself is followed.
    b.status = OrderStatus::ready;
    list(changed({b}));
    EXPECT_EQ(billOf("a"), QStringLiteral("Card"));
    a.paymentMethod = QStringLiteral("UPI");
    list(changed({a}));
    EXPECT_EQ(billOf("a"), QStringLiteral("UPI"));
    // A batch without "a" comes in between again, so the next change of "a" must be picked up from
    // a later position than the last one.
    b.status = OrderStatus::served;
    list(changed({b}));
    a.paymentMethod = QStringLiteral("Split");
    a.splitCash = 20;
    a.splitCard = 30;
    list(changed({a}));
    EXPECT_EQ(billOf("a"), QStringLiteral("Split"));
}

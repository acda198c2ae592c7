// Seats closed by waiters billed by the listener: lists fed by hand, a cloud claim per batch.
#include "features/cashier/billing/billing_fixture.h"

#include "core/database/database_service.h"
#include "features/cashier/billing/closed_seat_billing.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/listener_memory.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/tables_providers.h"

namespace {

using namespace billing_testing;
using Orders = std::vector<WaiterOrder>;
using Zones = std::vector<Zone>;
using Claim = FirebaseService::CloseBatchClaim;

const QString kClaims = QStringLiteral("restaurants/u1/close_batch_claims/");

// Starts signed out. signIn sets it, and listenerSessionProvider is overridden to watch it, so a
// change of role reaches the listener under test.
inline const auto testSessionProvider = state::StateProvider<std::optional<AuthSession>>(
    QStringLiteral("testSession"), [](state::Ref &) { return std::optional<AuthSession>(); });

// A live list that gives its latest value to each new subscriber, as the cloud's listener does.
template <typename T>
struct Live {
    // Empty until the first add. A subscriber that comes earlier hears nothing, which lets a test
    // tell a list that has not loaded yet from one that loaded empty.
    std::optional<T> latest;
    state::StreamEmitter<T> emitter;
    void add(const T &value) {
        latest = value;
        emitter.add(value);
    }
    state::Stream<T> stream() {
        return state::Stream<T>(
            [this](typename state::Stream<T>::OnData onData, typename state::Stream<T>::OnError onError) {
                if (latest) onData(*latest);
                return emitter.stream().listen(onData, onError);
            });
    }
};

// One till's lists and memory.
struct Till {
    Live<Orders> closed;
    Live<Zones> zones;
    std::shared_ptr<ListenerMemory> memory = std::make_shared<ListenerMemory>();
};

// Each feed override holds the shared Till, so the feeds last as long as a provider may use them.
// Table 3 is mapped to the AC zone and its 10 % charge here, apart from the zone list, so an empty
// zone list can still lead to a charge.
std::vector<state::Override> overridesOf(const std::shared_ptr<Till> &t) {
    return {features::waiter::closedAwaitingBillProvider.overrideWith([t](state::Ref &) { return t->closed.stream(); }),
            features::waiter::firestoreZonesProvider.overrideWith([t](state::Ref &) { return t->zones.stream(); }),
            features::waiter::tableNumberToZoneProvider.overrideWithValue(
                QHash<int64_t, Zone>{{3, zone(QStringLiteral("AC"), 10, true)}}),
            listenerSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(testSessionProvider); }),
            listenerMemoryProvider.overrideWithValue(t->memory)};
}

class ClosedSeatBillingTest : public BillingWorld {
protected:
    ClosedSeatBillingTest() : ClosedSeatBillingTest(std::make_shared<Till>()) {}
    // The base class needs the overrides before the feeds member exists, so the Till is made by
    // the default constructor and passed in. The base is built from t first, and t is moved into
    // feeds after that. Session and shift are in place before closedOrderBillProvider is read, as
    // that read starts the listener.
    explicit ClosedSeatBillingTest(std::shared_ptr<Till> t) : BillingWorld(overridesOf(t)), feeds(std::move(t)) {
        deviceId = QStringLiteral("till-A");
        signIn(container, "cashier");
        openShift(shift("s1", "1"));
        container.read(closedOrderBillProvider);
    }

    static void signIn(state::ProviderContainer &c, const QString &role) {
        AuthSession session;
        session.uid = QStringLiteral("u1");
        session.role = role;
        c.notifier(testSessionProvider).setState(std::optional<AuthSession>(session));
        c.flush();
    }
    // The rounds as the waiter's close left them in the cloud.
    Orders closedRounds(Orders rounds) {
        for (const WaiterOrder &r : rounds) put("restaurants/u1/waiter_orders/" + r.id, r.toMap());
        return rounds;
    }
    void list(const Orders &orders) {
        feeds->closed.add(orders);
        settle();
    }
    // A bill stored earlier for `kitchenOrderId`.
    void saveOldBill(const QString &kitchenOrderId, bool cancelled) {
        Bill own;
        own.id = QStringLiteral("old");
        // A fixed number lets a test tell this bill from a newly minted one that carries the same
        // batch.
        own.billNumber = QStringLiteral("ZRBW0001");
        own.kitchenOrderId = kitchenOrderId;
        own.isCancelled = cancelled;
        run(BillRepository().save(own));
    }
    std::vector<std::shared_ptr<Bill>> bills() const { return DatabaseService::billsBox().values(); }
    QVariantMap roundDoc(const QString &id) { return *stored("restaurants/u1/waiter_orders/" + id); }
    int mintedLines() const { return int(log.lines().filter("[closedOrderBill] minted").size()); }

    std::shared_ptr<Till> feeds;
    QString &deviceId = deviceSession.id;  // the installation id the claims carry
};

TEST_F(ClosedSeatBillingTest, ABatchBecomesOneBillAndEveryRoundIsMarkedWithIt) {
    // An empty zone list counts as loaded, so the dining batch does not have to wait.
    feeds->zones.add({});
    const Orders rounds = closedRounds({round("r1", 0, {kitchenLine("tea", 2, 10)}),
                                        round("r2", 5, {kitchenLine("tea", 1, 12), kitchenLine("cake", 1, 50)})});
    list(rounds);
    ASSERT_EQ(bills().size(), 1u);
    const Bill &bill = *bills().front();
    EXPECT_EQ(bill.kitchenOrderId, "batch-1");
    EXPECT_EQ(bill.zoneName, "AC");
    // Tea merges to 3 at the newer price of 12, which is 36, and the cake adds 50.
    EXPECT_DOUBLE_EQ(bill.zoneCharge, 8.6) << "10 % of the subtotal 86";
    for (const QString id : {"r1", "r2"}) {
        EXPECT_EQ(roundDoc(id).value("status"), "billed") << id.toStdString();
        EXPECT_EQ(roundDoc(id).value("billNumber"), bill.billNumber);
        EXPECT_DOUBLE_EQ(roundDoc(id).value("billedTotal").toDouble(), bill.total) << "the bill's full total";
    }
    EXPECT_EQ(stored(kClaims + "batch-1")->value("billNumber"), bill.billNumber);
    EXPECT_TRUE(log.contains("[closedOrderBill] minted " + bill.billNumber + " for seat close batch-1 (2 round(s))"));

    list(rounds);  // the marks have not come back yet: the local bill keeps the batch from a second bill
    EXPECT_EQ(bills().size(), 1u);
    EXPECT_TRUE(feeds->memory->closeBatchesInProgress.isEmpty());
}

TEST_F(ClosedSeatBillingTest, ADiningBatchWaitsForTheZonesAndACounterParcelDoesNot) {
    WaiterOrder parcel = round("p1", 0, {kitchenLine("tea", 1, 10)}, "batch-p");
    parcel.tableNumber = 0;
    parcel.seatNumber = 0;
    parcel.orderType = QStringLiteral("Parcel");
    const Orders rounds = closedRounds({round("r1", 0, {kitchenLine("tea", 2, 10)}), parcel});
    // No zone list has been added yet, so this pass can bill the parcel but not the seat, whose
    // bill could otherwise miss its zone charge.
    list(rounds);
    ASSERT_EQ(bills().size(), 1u) << "only the parcel, without a zone";
    EXPECT_EQ(bills().front()->kitchenOrderId, "batch-p");
    EXPECT_DOUBLE_EQ(bills().front()->zoneCharge, 0);

    feeds->zones.add({zone(QStringLiteral("AC"), 10, true)});  // the list is read again
    settle();
    ASSERT_EQ(bills().size(), 2u);
    EXPECT_EQ(mintedLines(), 2);
    EXPECT_FALSE(BillRepository().hasAnyBillForKitchenOrder("p1"));
}

TEST_F(ClosedSeatBillingTest, BatchesThatAreNotBilled) {
    feeds->zones.add({});
    // The cases share one container and one batch id. Six of them must leave the batch unbilled;
    // the last arranges nothing and must bill it, which shows that the common setup is able to
    // bill.
    struct Case {
        const char *what;
        std::function<void()> arrange;
        bool billed;
    } cases[] = {
        {"a waiter's device", [this] { signIn(container, "waiter"); }, false},
        {"not the primary counter", [this] { storeSettings([](RestaurantSettings &s) { s.billingCounters = 2; }); },
         false},
        {"a restore running", [] { FirebaseService::beginRestoreGuard(); }, false},
        {"no settings with a name", [this] { storeSettings([](RestaurantSettings &s) { s.restaurantName.clear(); }); },
         false},
        {"a round with a cancelled bill of its own", [this] { saveOldBill("r2", true); }, false},
        {"a local bill carrying the batch", [this] { saveOldBill("batch-1", false); }, false},
        {"a plain batch", [] {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        run(DatabaseService::billsBox().clear());
        // A claim left by an earlier case could refuse the batch by itself and hide the reason
        // under test.
        removeDocument(kClaims + "batch-1");
        signIn(container, "cashier");
        storeSettings([](RestaurantSettings &s) {
            s.billingCounters = 0;
            s.restaurantName = QStringLiteral("Spice");
        });
        c.arrange();
        const Orders rounds =
            closedRounds({round("r1", 0, {kitchenLine("tea", 2, 10)}), round("r2", 1, {kitchenLine("tea", 1, 10)})});
        list(rounds);
        while (FirebaseService::isRestoring()) FirebaseService::endRestoreGuard();
        // The bill number is part of the condition because the stored bill in one case carries
        // batch-1 too; without it that old bill would count as a new one.
        EXPECT_EQ(BillRepository().hasAnyBillForKitchenOrder("batch-1") && bills().size() == 1u &&
                      bills().front()->billNumber != "ZRBW0001",
                  c.billed);
    }
}

// The second round's method is two spaces, which counts as none. Its cake of 50 stays off the
// bill, leaving 2 × 10 = 20, and the round keeps its completed status, so it is not marked with a
// bill that does not contain it.
TEST_F(ClosedSeatBillingTest, ARoundWithoutAPaymentMethodIsLeftOutOfItsBatch) {
    feeds->zones.add({});
    list(closedRounds(
        {round("r1", 0, {kitchenLine("tea", 2, 10)}), round("r2", 1, {kitchenLine("cake", 1, 50)}, "batch-1", "  ")}));
    ASSERT_EQ(bills().size(), 1u);
    EXPECT_DOUBLE_EQ(bills().front()->subtotal, 20);
    EXPECT_EQ(roundDoc("r2").value("status"), "completed");
}

TEST_F(ClosedSeatBillingTest, ARoleThatShowsBillsReadsTheListAgain) {
    feeds->zones.add({});
    signIn(container, "waiter");
    list(closedRounds({round("r1", 0, {kitchenLine("tea", 2, 10)})}));
    EXPECT_TRUE(bills().empty());
    // No list is added after this change of role: the one sent while a waiter was signed in is
    // what gets billed.
    signIn(container, "manager");
    settle();
    EXPECT_EQ(bills().size(), 1u);
}

TEST_F(ClosedSeatBillingTest, OnlyARunThatMintedRefreshesThePendingBills) {
    feeds->zones.add({});
    // This first read makes the provider compute its empty list before the mint, so the later size
    // of 1 proves a refresh and not a first computation.
    EXPECT_TRUE(container.read(pendingBillsProvider).empty());
    list(closedRounds({round("r1", 0, {kitchenLine("tea", 2, 10)}, "batch-1", "Pending")}));
    ASSERT_EQ(container.read(pendingBillsProvider).size(), 1u) << "the new pay-later bill is listed";

    Bill other;
    other.id = QStringLiteral("other");
    other.billNumber = QStringLiteral("X1");
    other.paymentMethod = QStringLiteral("Pending");
    // Saved straight to the repository, so two pending bills are now stored. The provider goes on
    // showing one because the next run mints nothing and leaves it alone.
    run(BillRepository().save(other));
    list({});
    EXPECT_EQ(container.read(pendingBillsProvider).size(), 1u) << "nothing minted: not recomputed";
}

TEST_F(ClosedSeatBillingTest, AnotherTillsClaimHoldsForTenMinutesUnlessItCarriesANumber) {
    feeds->zones.add({});
    const Orders rounds = closedRounds({round("r1", 0, {kitchenLine("tea", 2, 10)})});
    const qlonglong now = DateTime::now().millisecondsSinceEpoch();
    put(kClaims + "batch-1", {{"deviceId", "till-B"}, {"claimedAtMs", now}});
    // A claim with a bill number does not lapse, so batch-2 stays unbilled at the moment batch-1,
    // whose claim has the same age, is taken over.
    put(kClaims + "batch-2", {{"deviceId", "till-B"}, {"claimedAtMs", now}, {"billNumber", "ZRBW0004"}});
    Orders both = rounds;
    both.push_back(closedRounds({round("r9", 0, {kitchenLine("tea", 1, 10)}, "batch-2")}).front());

    list(both);
    EXPECT_TRUE(bills().empty());
    // The claim's age now equals the lifetime to the millisecond. The limit has to be passed and
    // not just reached, so one more millisecond frees the batch.
    advance(FirebaseService::kCloseBatchClaimLifetimeMs);
    list(both);
    EXPECT_TRUE(bills().empty()) << "exactly ten minutes is not over ten";
    advance(1);
    list(both);
    ASSERT_EQ(bills().size(), 1u) << "a claim left behind by a till that stopped is taken over";
    EXPECT_EQ(bills().front()->kitchenOrderId, "batch-1");
    EXPECT_EQ(stored(kClaims + "batch-1")->value("deviceId").toString(), "till-A");
    EXPECT_EQ(stored(kClaims + "batch-1")->value("billNumber"), bills().front()->billNumber);
    EXPECT_EQ(stored(kClaims + "batch-2")->value("billNumber"), "ZRBW0004") << "a billed claim is never minted again";
}

TEST_F(ClosedSeatBillingTest, AFailedMintGivesTheClaimBackAndAnUnreachableCloudWaits) {
    feeds->zones.add({});
    const Orders rounds = closedRounds({round("r1", 0, {kitchenLine("tea", 2, 10)})});
    Bill last;  // the series is used up: the next number fails
    last.id = QStringLiteral("last");
    // The digits are the largest signed 64-bit value, so no following number fits and the mint
    // fails after the claim was taken.
    last.billNumber = QStringLiteral("ZRBW9223372036854775807");
    run(BillRepository().save(last));
    list(rounds);
    EXPECT_EQ(bills().size(), 1u) << "only the bill that used the series up";
    // Deleting it matters: a claim left in place would keep other tills away from the batch for
    // ten minutes.
    EXPECT_FALSE(stored(kClaims + "batch-1")) << "the claim is deleted";
    EXPECT_TRUE(log.contains("[closedOrderBill] failed for batch-1"));
    run(DatabaseService::billsBox().clear());

    BillNumberAllocator::invalidateIssuedFloor();
    till.link->setOnline(false);
    feeds->closed.add(rounds);
    advance(FirebaseService::kCloseBatchClaimWaitMs);
    EXPECT_TRUE(bills().empty()) << "no bill without the claim";
    EXPECT_TRUE(log.contains("[closedOrderBill] cloud unreachable — batch-1 waits"));
    EXPECT_TRUE(feeds->memory->closeBatchesInProgress.isEmpty());

    till.link->setOnline(true);
    settle();
    EXPECT_TRUE(bills().empty()) << "nothing happens before a later list";
    // The batch is no longer in the in-progress set, so a later list can take it up again; coming
    // back online does not start a retry by itself.
    list(rounds);
    EXPECT_EQ(bills().size(), 1u);
}

TEST_F(ClosedSeatBillingTest, TwoSingleCounterTillsMintOneBillForOneClosedSeat) {
    feeds->zones.add({});
    // Feeds and memory of its own make the second container act as another till, so neither sees
    // what the other has in progress. Both store into the same bills box, which is why one bill
    // there is proof for the pair.
    auto otherFeeds = std::make_shared<Till>();
    otherFeeds->zones.add({});
    state::ProviderContainer other(withShift(overridesOf(otherFeeds)));
    signIn(other, "admin");
    // The subscription is kept in sub so that the shift look-up stays live in the second
    // container, and the shift is sent after it so that it arrives there too.
    auto sub = other.listen(features::dayclose::currentCashSessionProvider,
                            state::Listener<state::AsyncValue<Shift>>([](const auto *, const auto &) {}));
    shifts.add(shift("s1", "1"));
    other.read(closedOrderBillProvider);
    testing_support::EngineDevice tillB = device();
    const Orders rounds =
        closedRounds({round("r1", 0, {kitchenLine("tea", 2, 10)}), round("r2", 3, {kitchenLine("cake", 1, 50)})});

    // Both see the closed seat at once: each passes its local checks before either has a bill.
    use(till);
    // Device and id are switched together before each list is fed, because a claim takes both from
    // shared state when it starts.
    deviceId = QStringLiteral("till-A");
    feeds->closed.add(rounds);
    use(tillB);
    deviceId = QStringLiteral("till-B");
    otherFeeds->closed.add(rounds);
    use(till);
    settle();
    advance(BillingService::kShiftWaitMs);

    ASSERT_EQ(bills().size(), 1u) << "exactly one bill for the batch";
    const QString number = bills().front()->billNumber;
    EXPECT_EQ(mintedLines(), 1);
    EXPECT_EQ(stored(kClaims + "batch-1")->value("billNumber"), number);
    for (const QString id : {"r1", "r2"}) EXPECT_EQ(roundDoc(id).value("billNumber"), number) << id.toStdString();
    // Lets leftover work end while the second container and device still exist.
    settle();
}

}  // namespace

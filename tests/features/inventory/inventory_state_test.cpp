// The stock state over the boxes and the cloud: every change reloads the list (also after a
// failure), stock changes reach the cloud as increments so two devices' changes both count,
// the owner's answers to requests are claims, and other devices' stock is mirrored into the boxes.
#include "features/inventory/inventory_providers.h"
#include "features/inventory/request_actions.h"

#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/inventory_gateway.h"
#include "core/utils/result.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/signed_in_container.h"
#include "tests/features/inventory/stock_records.h"

using namespace features::inventory;
using namespace stock_testing;

namespace {

// These tests run the stock notifier, the live sync and the request functions against local boxes
// and a simulated cloud that several devices share. A change goes through the notifier into the
// box together with its movement, the list is reloaded from there, and the cloud copy follows; the
// live sync brings other devices' records back the other way. use() chooses the device that the
// following calls act for, so its order relative to the calls matters. Time moves when a test
// moves it, and a cloud value is checked after settle() or advance() has let pending work through.
const QString kItems = QStringLiteral("restaurants/u1/inventory/");
const QString kRequests = QStringLiteral("restaurants/u1/inventory_requests/");

// Sets up one device, the till, as the current one, with its boxes and the gateway that the static
// FirebaseService calls through. Tests that need a second device make it themselves.
class InventoryState : public testing_support::EngineWorld {
protected:
    // The clock starts at noon, so the minutes the tests add stay within the same local day.
    InventoryState() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
    }
    // Pending work is finished while the store is still there. The store is then cleared in the
    // destructor's body, before the gateway member is destroyed, so the static service isn't left
    // with a dangling pointer.
    ~InventoryState() override {
        settle();
        FirebaseService::setStore(nullptr);
    }

    // Returns a copy, so a value kept by a test stays as it was while the box moves on. The id
    // must be in the box: the fallback is null and is dereferenced.
    InventoryItem stored(const QString &id) { return *DatabaseService::inventoryBox().get(id, nullptr); }
    // The base class's stored() reads a cloud document; the fixture's own stored() hides it, hence
    // the qualified call. The document must exist.
    double cloudQuantity(const QString &id) { return EngineWorld::stored(kItems + id)->value("quantity").toDouble(); }
    // Reads through a fresh repository. The tests rely on the newest movement being at index 0.
    std::vector<InventoryRepository::MovementPtr> movements(const QString &id) {
        return InventoryRepository().getItemMovements(id);
    }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
};

TEST_F(InventoryState, ChangesStoreTheirMovementsAndReloadTheList) {
    state::ProviderContainer container;
    auto &notifier = container.notifier(inventoryItemsProvider);
    run(notifier.addItem(stock("tomato", 5, 40)));
    run(notifier.addItem(stock("basil", 0, 10)));
    EXPECT_EQ(container.read(inventoryItemsProvider).size(), 2u);
    ASSERT_EQ(movements("tomato").size(), 1u);
    EXPECT_EQ(movements("tomato")[0]->source, QStringLiteral("opening"));
    EXPECT_TRUE(movements("basil").empty()) << "no opening stock at 0";

    run(notifier.restock(stock("tomato", 5, 40), 10, 50.0, QStringLiteral("market")));
    // The new rate is the average weighted by quantity: (5 × 40 + 10 × 50) / 15 = 46.6667.
    EXPECT_NEAR(stored("tomato").costRate, 46.6667, 1e-4);
    EXPECT_DOUBLE_EQ(stored("tomato").quantity, 15);
    // Using more than there is goes below 0; 0 changes nothing.
    clock->advance(60'000);
    // The clock was moved on a minute first, so this use has a later time than the restock and
    // comes first among the movements.
    run(notifier.consume(stored("tomato"), 20, QStringLiteral("party")));
    run(notifier.consume(stored("tomato"), 0, QString()));
    // 15 - 20 = -5. Tomato is at index 1, after basil, although it was added first.
    EXPECT_DOUBLE_EQ(container.read(inventoryItemsProvider)[1]->quantity, -5);
    // Opening, restock and the use of 20; the use of 0 left no movement.
    ASSERT_EQ(movements("tomato").size(), 3u);
    EXPECT_EQ(movements("tomato")[0]->source, QStringLiteral("manual"));
    // A later restock averages as if the stock were 0.
    run(notifier.restock(stored("tomato"), 2, 30.0, QString()));
    // With the stock taken as 0, the two new units alone set the rate: 2 × 30 / 2 = 30. Averaging
    // over the real -5 would give about 57.78.
    EXPECT_DOUBLE_EQ(stored("tomato").costRate, 30);

    run(notifier.removeItem(QStringLiteral("basil")));
    EXPECT_EQ(container.read(inventoryItemsProvider).size(), 1u);
}

TEST_F(InventoryState, AFailedChangeStillReloadsAndReachesTheCaller) {
    state::ProviderContainer container;
    auto &notifier = container.notifier(inventoryItemsProvider);
    // Read before the box is filled, so the container already holds an empty list that would be
    // out of date without a reload.
    EXPECT_TRUE(container.read(inventoryItemsProvider).empty());
    // Put straight into the box, past the notifier, so the list's one entry further down can come
    // from the reload after the failure.
    run(DatabaseService::inventoryBox().put(QStringLiteral("onion"), stock("onion", 3, 20)));
    // An infinite quantity is refused with an exception. The notifier reloads the list and still
    // lets the exception reach the caller.
    EXPECT_THROW(run(notifier.consume(stock("onion", 3, 20), std::numeric_limits<double>::infinity(), QString())),
                 std::invalid_argument);
    ASSERT_EQ(container.read(inventoryItemsProvider).size(), 1u) << "reloaded from the box";
    // The refusal comes before any stock is changed.
    EXPECT_DOUBLE_EQ(container.read(inventoryItemsProvider)[0]->quantity, 3);
}

TEST_F(InventoryState, AChangeWorksFromTheItemAsStoredNotAsTheCallerLastSawIt) {
    state::ProviderContainer container;
    auto &notifier = container.notifier(inventoryItemsProvider);
    run(notifier.addItem(stock("rice", 10, 50)));
    // A copy taken at 10, which both uses below are given.
    const InventoryItem seen = stored("rice");
    // Two uses from the same stale value, started together: both count.
    auto both = [](QCoro::Task<> a, QCoro::Task<> b) -> QCoro::Task<> {
        // QCoro tasks start running when they are created, so both uses are under way before the
        // first is awaited. They are passed by value, so this coroutine owns them until they
        // finish.
        co_await std::move(a);
        co_await std::move(b);
    };
    run(both(notifier.consume(seen, 2, QString()), notifier.consume(seen, 3, QString())));
    // 10 - 2 - 3 = 5. Working from the passed item, the later write would leave 8 or 7 and lose
    // the other use.
    EXPECT_DOUBLE_EQ(stored("rice").quantity, 5);
}

TEST_F(InventoryState, StockChangesReachTheCloudAsIncrementsSoBothDevicesCount) {
    state::ProviderContainer container;
    auto &notifier = container.notifier(inventoryItemsProvider);
    run(notifier.addItem(stock("dal", 10, 100)));
    // The opening stock has to be in the cloud before the other device adds to it.
    settle();
    EXPECT_DOUBLE_EQ(cloudQuantity("dal"), 10);
    // Another device restocks 4 meanwhile, from its own (older) copy.
    testing_support::EngineDevice other = device();
    use(other);
    // The item carries the other device's own result, 14, and the 4 is the change. This calls the
    // sync step directly, so the till's box still holds 10 afterwards.
    run(firebase::stock::syncStockChange(stock("dal", 14, 100), 4));
    use(till);
    run(notifier.consume(stored("dal"), 3, QStringLiteral("used")));
    settle();
    // Had whole quantities been written, the till's own 7 would have replaced the 14 and the
    // restock of 4 would be lost.
    EXPECT_DOUBLE_EQ(cloudQuantity("dal"), 11) << "10 + 4 - 3";
    EXPECT_DOUBLE_EQ(stored("dal").quantity, 7) << "this device's own view until the mirror brings the other change";
    // A count is written whole.
    run(notifier.adjustQuantity(stored("dal"), 9));
    settle();
    EXPECT_DOUBLE_EQ(cloudQuantity("dal"), 9);
}

TEST_F(InventoryState, ARestockElsewhereAndAUseHereLeaveTheSumInTheCloudTheBoxAndTheList) {
    auto container = testing_support::containerSignedInAs(QStringLiteral("manager"));
    // The callbacks do nothing. The subscriptions are held to keep the list and the live sync in
    // use for the whole test.
    auto list = container->listen(inventoryItemsProvider, state::Listener<InventoryItems>([](const auto *, const auto &) {}));
    auto sync = container->listen(inventoryLiveSyncProvider,
                                  state::Listener<std::monostate>([](const auto *, const auto &) {}));
    run(container->notifier(inventoryItemsProvider).addItem(stock("dal", 10, 100)));
    // Gives the change simulated time to reach the cloud and come back through the sync before the
    // next device acts.
    advance(400);
    testing_support::EngineDevice other = device();
    use(other);
    run(firebase::stock::syncStockChange(stock("dal", 14, 100), 4));
    use(till);
    advance(400);
    run(container->notifier(inventoryItemsProvider).consume(stored("dal"), 3, QStringLiteral("used")));
    advance(400);
    EXPECT_DOUBLE_EQ(cloudQuantity("dal"), 11) << "10 + 4 - 3";
    // The till's box held 7 at this point in the test without a live sync; here the mirror has
    // also brought in the other device's 4.
    EXPECT_DOUBLE_EQ(stored("dal").quantity, 11);
    // Still one entry: the mirrored record updates the item under its id and doesn't add a second
    // one.
    ASSERT_EQ(container->read(inventoryItemsProvider).size(), 1u);
    EXPECT_DOUBLE_EQ(container->read(inventoryItemsProvider)[0]->quantity, 11);
}

TEST_F(InventoryState, OtherDevicesStockIsMirroredIntoTheBoxes) {
    auto container = testing_support::containerSignedInAs(QStringLiteral("manager"));
    auto list = container->listen(inventoryItemsProvider, state::Listener<InventoryItems>([](const auto *, const auto &) {}));
    auto sync = container->listen(inventoryLiveSyncProvider,
                                  state::Listener<std::monostate>([](const auto *, const auto &) {}));
    // Lets the sync start on an empty cloud, so the records below reach it as later changes.
    settle();
    // Written straight to the cloud, bypassing this device's notifier, as another device's record
    // would arrive.
    put(kItems + "ghee", stock("ghee", 6, 500).toMap());
    StockMovement used;
    used.id = QStringLiteral("m1");
    used.itemId = QStringLiteral("ghee");
    used.type = QStringLiteral("out");
    used.source = QStringLiteral("manual");
    used.qty = 1;
    used.costRate = 500;
    // Dated now because the cost below is asked for the day of the present moment.
    used.dateTime = DateTime::now();
    put(QStringLiteral("restaurants/u1/inventory_movements/m1"), used.toMap());
    advance(400);
    ASSERT_EQ(container->read(inventoryItemsProvider).size(), 1u);
    // One unit out at a rate of 500 makes 500. The figure comes from the mirrored movement, since
    // this device recorded no use of its own.
    EXPECT_DOUBLE_EQ(InventoryRepository().getConsumptionCost(DateTime::now()), 500)
        << "the other device's use counts in this device's day";
}

TEST_F(InventoryState, TheKitchenMirrorsItemsButNotMovements) {
    // The role is what differs from the manager's test above: the same two kinds of record are put
    // in the cloud.
    auto container = testing_support::containerSignedInAs(QStringLiteral("kitchen"));
    auto sync = container->listen(inventoryLiveSyncProvider,
                                  state::Listener<std::monostate>([](const auto *, const auto &) {}));
    settle();
    put(kItems + "ghee", stock("ghee", 6, 500).toMap());
    StockMovement used;
    used.id = QStringLiteral("m1");
    used.itemId = QStringLiteral("ghee");
    used.qty = 1;
    used.dateTime = DateTime::now();
    put(QStringLiteral("restaurants/u1/inventory_movements/m1"), used.toMap());
    advance(400);
    // The item's arrival shows that the sync has run, which gives the missing movement its
    // meaning: it was left out and isn't merely late.
    EXPECT_TRUE(DatabaseService::inventoryBox().containsKey(QStringLiteral("ghee")));
    EXPECT_FALSE(DatabaseService::inventoryMovementsBox().containsKey(QStringLiteral("m1")));
}

TEST_F(InventoryState, OnlyOneOfTwoDevicesAnsweringARequestTakesIt) {
    put(kRequests + "r1", request("r1", "tomato", 2).toMap());
    testing_support::EngineDevice other = device();
    // start() doesn't wait for the answer as run() does, so this claim is still open when the
    // other device makes its own.
    auto mine = start(firebase::stock::claimRequest(QStringLiteral("r1"), QStringLiteral("fulfilled")));
    use(other);
    auto theirs = start(firebase::stock::claimRequest(QStringLiteral("r1"), QStringLiteral("rejected")));
    use(till);
    settle();
    // Each result has a value once its task has finished; the assertion stops the test before an
    // unfinished one is read below.
    ASSERT_TRUE(*mine && *theirs);
    EXPECT_NE(**mine, **theirs);
    // Together with the inequality above, this means exactly one claim was taken.
    EXPECT_TRUE(**mine == firebase::stock::RequestClaim::taken || **theirs == firebase::stock::RequestClaim::taken);
    const QString status = EngineWorld::stored(kRequests + "r1")->value("status").toString();
    // The cloud must hold the winner's answer, so the losing claim has left no trace in the
    // status.
    EXPECT_EQ(status, **mine == firebase::stock::RequestClaim::taken ? QStringLiteral("fulfilled")
                                                                     : QStringLiteral("rejected"));
    // Answered already: refused.
    EXPECT_EQ(run(firebase::stock::claimRequest(QStringLiteral("r1"), QStringLiteral("fulfilled"))),
              firebase::stock::RequestClaim::refused);
    // A request that doesn't exist is refused like an answered one, with no exception.
    EXPECT_EQ(run(firebase::stock::claimRequest(QStringLiteral("missing"), QStringLiteral("fulfilled"))),
              firebase::stock::RequestClaim::refused);
}

TEST_F(InventoryState, FulfilTakesTheStockOutOnlyWhenTheClaimWasTaken) {
    state::ProviderContainer container;
    run(container.notifier(inventoryItemsProvider).addItem(stock("tomato", 3, 40)));
    put(kRequests + "r1", request("r1", "tomato", 5).toMap());
    // No item "gone" is ever added, which stands for one deleted after the kitchen asked for it.
    put(kRequests + "r2", request("r2", "gone", 1).toMap());
    clock->advance(60'000);
    // The request is claimed first and the stock leaves after that. The other way round, two
    // devices answering together could both take the 5 out.
    EXPECT_EQ(run(fulfilRequest(container, request("r1", "tomato", 5))), Answered::done);
    // 3 - 5 = -2: a request for more than there is gets fulfilled in full.
    EXPECT_DOUBLE_EQ(stored("tomato").quantity, -2);
    // The minute added above makes the request's movement newer than the opening one, so it is at
    // index 0.
    const auto taken = movements("tomato")[0];
    EXPECT_EQ(taken->source, QStringLiteral("request"));
    EXPECT_EQ(taken->note, QStringLiteral("Kitchen request · Ravi"));
    // The second press (or another device's) finds it answered: nothing more leaves.
    EXPECT_EQ(run(fulfilRequest(container, request("r1", "tomato", 5))), Answered::answeredElsewhere);
    // A second deduction would have left -7.
    EXPECT_DOUBLE_EQ(stored("tomato").quantity, -2);
    // A deleted item: fulfilled, stock untouched.
    EXPECT_EQ(run(fulfilRequest(container, request("r2", "gone", 1))), Answered::done);
    EXPECT_EQ(EngineWorld::stored(kRequests + "r2")->value("status").toString(), QStringLiteral("fulfilled"));
    // A fulfilled request can't be rejected afterwards: both answers go through the same claim.
    EXPECT_EQ(run(rejectRequest(container, request("r2", "gone", 1))), Answered::answeredElsewhere);
}

TEST_F(InventoryState, KitchenSendingSaysWhatBecameOfTheRequests) {
    state::ProviderContainer container;
    run(container.notifier(inventoryItemsProvider).addItem(stock("tomato", 3, 40)));
    // The second id isn't in stock. It is passed over, so the message and the cloud count one
    // request, not two.
    const EnteredQuantities entered = {{QStringLiteral("tomato"), 2.5}, {QStringLiteral("deleted"), 1}};
    const utils::Result<QString> sent = run(sendKitchenRequests(container, entered, QStringLiteral("Ravi")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent.value(), QStringLiteral("1 request(s) sent to owner"));
    const cloud::QuerySnapshot written =
        run(till.db.collection(QStringLiteral("restaurants/u1/inventory_requests")).get(cloud::Source::Server));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.docs()[0].data().value("qty").toDouble(), 2.5);
    EXPECT_EQ(written.docs()[0].data().value("requestedBy").toString(), QStringLiteral("Ravi"));

    signedIn = false;  // no restaurant scope: nothing written, and the screen stays open
    const utils::Result<QString> unscoped = run(sendKitchenRequests(container, entered, QStringLiteral("Ravi")));
    // The failure comes back as a Result with a message to show, not as an exception.
    EXPECT_FALSE(unscoped);
    EXPECT_TRUE(unscoped.message().startsWith(QStringLiteral("Not sent"))) << unscoped.message().toStdString();
}

TEST_F(InventoryState, AKitchenRequestReachesTheOwnersListAndBadgeWithinASecond) {
    auto owner = testing_support::containerSignedInAs(QStringLiteral("owner"));
    auto list = owner->listen(inventoryRequestsProvider,
                              state::Listener<state::AsyncValue<InventoryRequests>>([](const auto *, const auto &) {}));
    auto badge = owner->listen(pendingRequestCountProvider, state::Listener<int>([](const auto *, const auto &) {}));
    settle();
    // Settled with no requests yet, so the 1 further down can come from the kitchen's request
    // alone.
    EXPECT_EQ(owner->read(pendingRequestCountProvider), 0);

    testing_support::EngineDevice kitchen = device();
    use(kitchen);
    state::ProviderContainer kitchenState;
    // The item has to be known in the kitchen's own state, or sending would pass the entry over.
    run(kitchenState.notifier(inventoryItemsProvider).addItem(stock("tomato", 3, 40)));
    const utils::Result<QString> sent =
        run(sendKitchenRequests(kitchenState, {{QStringLiteral("tomato"), 2}}, QStringLiteral("Ravi")));
    EXPECT_EQ(sent.valueOr(QString()), QStringLiteral("1 request(s) sent to owner"));
    // Back to the owner's device before time moves on, since the checks below read its container.
    use(till);
    advance(1000);
    EXPECT_EQ(owner->read(pendingRequestCountProvider), 1);
    // Null while the list is loading or has failed, hence the assertion before it is used.
    const InventoryRequests *shown = owner->read(inventoryRequestsProvider).valueOrNull();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ(shown->front().itemId, QStringLiteral("tomato"));
    EXPECT_EQ(shown->front().requestedBy, QStringLiteral("Ravi"));
}

TEST_F(InventoryState, KitchenSendingCountsAQueuedBatchAsSentWhenOnline) {
    // Replaces the cloud actions with a stub that answers "queued" whatever the batch holds. The
    // second action stays empty, as this test just sends.
    state::ProviderContainer container(
        {inventoryCloudProvider.overrideWithValue(InventoryCloud{
            [](std::vector<InventoryRequest>) -> QCoro::Task<RequestsSent> { co_return RequestsSent::queued; },
            {}})});
    // Nothing was entered, so the text must follow from the stub's answer and not from a count of
    // requests.
    const utils::Result<QString> sent = run(sendKitchenRequests(container, {}, QStringLiteral("Ravi")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent.value(), QStringLiteral("Request sent — will reach the owner when online."));
}

TEST(PendingCount, CountsExactlyPendingAndZeroWithoutAList) {
    using Value = state::AsyncValue<InventoryRequests>;
    // While loading or after an error there is no list to count, and the badge shows 0, not an old
    // number or a failure.
    EXPECT_EQ(pendingCount(Value::loading()), 0);
    EXPECT_EQ(pendingCount(Value::error(std::make_exception_ptr(std::runtime_error("offline")))), 0);
    InventoryRequests list(4);
    list[0].status = QStringLiteral("pending");
    list[1].status = QStringLiteral("fulfilled");
    // The status is compared exactly, so the capital P keeps this one out and the count is 2 of
    // the 4.
    list[2].status = QStringLiteral("Pending");
    list[3].status = QStringLiteral("pending");
    EXPECT_EQ(pendingCount(Value::data(list)), 2);
}

}  // namespace

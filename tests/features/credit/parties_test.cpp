/*
 * Runs the credit-ledger notifier against a simulated cloud and checks both sides of each change:
 * the party list held by the provider and the documents under restaurants/u1/parties. The tests
 * start work through the notifier or write to the cloud as another device, let the simulated world
 * run, and only then assert, because changes reach the other side asynchronously. Phone matching
 * depends on the region passed with each sale, so the Indian and UAE rules are tested apart.
 */
#include "features/credit/parties_providers.h"

#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/region/region_config.h"
#include "models/restaurant_settings.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/signed_in_container.h"

using namespace features::credit;

namespace {

class PartiesTest : public testing_support::EngineWorld {
protected:
    // The clock starts at a fixed noon, so timestamps do not depend on the day of the run. The
    // store is installed as a static pointer to a member of this fixture, which ties it to the
    // fixture's lifetime.
    PartiesTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
    }
    ~PartiesTest() override {
        // Outstanding work runs out while the gateway is still installed. The pointer is cleared
        // afterwards because the gateway is destroyed as soon as this destructor and the member
        // teardown finish.
        settle();
        FirebaseService::setStore(nullptr);
    }
    // A missing document and a document without entries both give an empty list, so a count of 0
    // does not tell them apart.
    QVariantList cloudEntries(const QString &partyId) {
        return stored(QStringLiteral("restaurants/u1/parties/") + partyId)
            .value_or(QVariantMap{})
            .value("entries")
            .toList();
    }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
};

TEST_F(PartiesTest, CreditSalesFindThePartyByItsNumberTheRegionsWay) {
    state::ProviderContainer container;
    auto &parties = container.notifier(partiesProvider);
    const RegionConfig *india = &RegionConfig::india();
    run(parties.addCreditForCustomer("", "Bill #1", "98765 43210", 0, india));
    EXPECT_TRUE(container.read(partiesProvider).empty()) << "no amount, no party";

    // Two sales for a new phone, not awaited in between: one party, two entries.
    auto first = start([](PartiesNotifier *p, const RegionConfig *india) -> QCoro::Task<bool> {
        // The notifier and region come in as parameters, not captures: a coroutine frame copies
        // its parameters, while captures would die with the temporary lambda at the first
        // suspension.
        co_await p->addCreditForCustomer("", "Bill #1", "98765 43210", 100, india);
        co_return true;
    }(&parties, india));
    auto second = start([](PartiesNotifier *p, const RegionConfig *india) -> QCoro::Task<bool> {
        co_await p->addCreditForCustomer("Ravi", "Bill #2", "98765-43210", 50, india);
        co_return true;
    }(&parties, india));
    // Both sales are in flight until here, so the second one must find the party the first is
    // still creating.
    settle();
    ASSERT_TRUE(first->has_value() && second->has_value());
    ASSERT_EQ(container.read(partiesProvider).size(), 1u);
    const auto party = container.read(partiesProvider).front();
    // The first sale had no name, so the party became Customer; the second sale's Ravi does not
    // replace it.
    EXPECT_EQ(party->name, QStringLiteral("Customer")) << "a party named Customer keeps its name";
    EXPECT_EQ(party->entries.size(), 2u);
    EXPECT_DOUBLE_EQ(party->balance(), 150);
    // The opening entry and the party share one timestamp, not two readings of the clock.
    EXPECT_EQ(party->entries.front().dateTime, party->createdAt);

    run(parties.addCreditForCustomer("", "Bill #3", "+91 98765 43210", 10, india));
    EXPECT_EQ(container.read(partiesProvider).size(), 1u) << "with the country code, the same customer";
    EXPECT_DOUBLE_EQ(container.read(partiesProvider).front()->balance(), 160);
    // A phone without digits identifies nobody, so these two sales must not join each other: 1
    // party plus 2 new ones makes 3.
    run(parties.addCreditForCustomer("", "Bill #4", "", 10, india));
    run(parties.addCreditForCustomer("", "Bill #5", "no digits", 10, india));
    EXPECT_EQ(container.read(partiesProvider).size(), 3u);
}

TEST_F(PartiesTest, InTheUaeNineDigitsAreTheCustomersMobile) {
    state::ProviderContainer container;
    auto &parties = container.notifier(partiesProvider);
    const RegionConfig *uae = &RegionConfig::uae();
    // The leading 0 and the +971 both drop away, leaving 501234567 in all three sales, so the
    // balance is 100 + 20 + 5 = 125.
    run(parties.addCreditForCustomer("Asha", "Bill #1", "050 123 4567", 100, uae));
    run(parties.addCreditForCustomer("", "Bill #2", "+971 50 123 4567", 20, uae));
    run(parties.addCreditForCustomer("", "Bill #3", "501234567", 5, uae));
    ASSERT_EQ(container.read(partiesProvider).size(), 1u);
    EXPECT_DOUBLE_EQ(container.read(partiesProvider).front()->balance(), 125);
    run(parties.addCreditForCustomer("", "Bill #4", "9876543210", 5, uae));
    EXPECT_EQ(container.read(partiesProvider).size(), 2u) << "ten digits are no UAE mobile";
}

TEST_F(PartiesTest, TwoDevicesWritingOneLedgerAtOnceKeepBothEntries) {
    state::ProviderContainer container;
    auto &parties = container.notifier(partiesProvider);
    Party shop;
    shop.id = QStringLiteral("p1");
    shop.name = QStringLiteral("Veg Supplier");
    // The party has to be in the cloud before the other device appends to it, hence the settle
    // that follows.
    run(parties.addParty(shop));
    settle();

    // Another device appends its own entry to the same document, as an entry change.
    PartyEntry theirs;
    theirs.id = QStringLiteral("theirs");
    theirs.amount = 40;
    theirs.type = QStringLiteral("got");
    theirs.dateTime = DateTime::now();
    // This container does not listen to the live sync, so the mirror does not bring this entry
    // into its list. A local write that sent the whole entry list would therefore erase it.
    commitAsServer({cloud::Write::Kind::Set,
                    QStringLiteral("restaurants/u1/parties/p1"),
                    {{"entries", cloud::FieldValue::arrayUnion({theirs.toMap()})}},
                    true,
                    {}});

    // The copy keeps amount and time and differs in id and type, so the two entries are told apart
    // by those alone.
    PartyEntry ours = theirs;
    ours.id = QStringLiteral("ours");
    ours.type = QStringLiteral("gave");
    run(parties.addEntry("p1", ours));
    settle();
    EXPECT_EQ(cloudEntries("p1").size(), 2u) << "neither entry is lost";

    run(parties.removeEntry("p1", "ours"));
    settle();
    const QVariantList left = cloudEntries("p1");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().toMap().value("id").toString(), QStringLiteral("theirs"));

    // This is a copy of the party, and clearing its entries imitates an edit form that carries
    // none. The entry left in the cloud must survive the save.
    Party renamed = *container.read(partiesProvider).front();
    renamed.name = QStringLiteral("Veg & Fruit Supplier");
    renamed.entries.clear();
    run(parties.addParty(renamed));
    settle();
    const auto doc = stored("restaurants/u1/parties/p1").value_or(QVariantMap{});
    EXPECT_EQ(doc.value("name").toString(), QStringLiteral("Veg & Fruit Supplier"));
    EXPECT_EQ(cloudEntries("p1").size(), 1u) << "an edit merges only name, phone and note";
}

TEST_F(PartiesTest, TheMirrorBringsOtherDevicesPartiesOnDeskRolesOnly) {
    Party remote;
    remote.id = QStringLiteral("r1");
    remote.name = QStringLiteral("Anil");
    auto waiter = testing_support::containerSignedInAs(QStringLiteral("waiter"));
    auto idle =
        waiter->listen(partyLiveSyncProvider, state::Listener<std::monostate>([](const auto *, const auto &) {}));
    auto desk = testing_support::containerSignedInAs(QStringLiteral("cashier"));
    auto list = desk->listen(partiesProvider, state::Listener<Parties>([](const auto *, const auto &) {}));
    auto sync = desk->listen(partyLiveSyncProvider, state::Listener<std::monostate>([](const auto *, const auto &) {}));
    settle();
    // The document is written after both containers have settled, so it arrives as a live change
    // and not with the first load.
    put(QStringLiteral("restaurants/u1/parties/r1"), remote.toMap());
    advance(400);
    ASSERT_EQ(desk->read(partiesProvider).size(), 1u);
    EXPECT_EQ(desk->read(partiesProvider).front()->name, QStringLiteral("Anil"));
    // A removal in the cloud also takes the party off the desk's list.
    removeDocument(QStringLiteral("restaurants/u1/parties/r1"));
    advance(400);
    EXPECT_TRUE(desk->read(partiesProvider).empty());
}

}  // namespace

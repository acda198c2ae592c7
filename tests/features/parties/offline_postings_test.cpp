/*
 * Exercises deleting an entry's money movements while the device has no connection, using the real
 * services on a simulated device and cloud. Three postings are saved and synced, the link is cut,
 * the delete runs to completion, and the cloud copy is checked before and after the link returns.
 */
#include "features/accounts/accounts_repository.h"
#include "features/parties/parties_services.h"
#include "support/engine_world.h"

namespace {

using namespace features::parties;

class OfflinePostings : public testing_support::EngineWorld {
protected:
    // The world starts at noon on 14 March 2026, and the device must be in use before a test reads
    // the services.
    OfflinePostings() : EngineWorld(DateTime::local(2026, 3, 14, 12).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }
    static AccountMovement posting(const QString &id, const QString &entryId) {
        AccountMovement m;
        m.id = id;
        m.accountId = QStringLiteral("drawer");
        m.amount = 400;
        m.refId = entryId;
        m.at = DateTime::now();
        m.method = QStringLiteral("Cash");
        return m;
    }
    testing_support::EngineDevice till;
};

// Offline, the look-up is answered from what the device's client already holds and the deletes
// wait in its queue; back online they reach the cloud.
TEST_F(OfflinePostings, DeletingAnEntrysPostingsOfflineStillRemovesThem) {
    state::ProviderContainer container;
    const PartiesServices services = container.read(partiesServicesProvider);
    ASSERT_TRUE(services.saveMovement(posting("m1", "e1")));
    ASSERT_TRUE(services.saveMovement(posting("m2", "e1")));
    // This posting belongs to another entry and must survive the delete.
    ASSERT_TRUE(services.saveMovement(posting("m3", "e2")));
    settle();
    // The postings must be in the cloud before the link drops, or the later checks would prove
    // nothing.
    ASSERT_TRUE(stored("restaurants/u1/money_movements/m1"));

    till.link->setOnline(false);
    bool done = false;
    // The task and flag are passed as parameters because the coroutine's frame keeps parameters,
    // whereas captures would die with the temporary lambda at its first suspension.
    [](QCoro::Task<> deleting, bool *done) -> QCoro::Task<> {
        co_await std::move(deleting);
        *done = true;
    }(services.deleteMovementsFor(QStringLiteral("e1")), &done);
    advance(7'000);  // longer than the look-up's bound
    EXPECT_TRUE(done);
    EXPECT_FALSE(log.contains("movement lookup failed")) << "answered from the client's cache";
    EXPECT_TRUE(stored("restaurants/u1/money_movements/m1")) << "the cloud has not heard yet";

    till.link->setOnline(true);
    advance(5'000);
    EXPECT_FALSE(stored("restaurants/u1/money_movements/m1"));
    EXPECT_FALSE(stored("restaurants/u1/money_movements/m2"));
    EXPECT_TRUE(stored("restaurants/u1/money_movements/m3"));
}

}  // namespace

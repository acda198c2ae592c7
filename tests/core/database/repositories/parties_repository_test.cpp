/*
 * Checks how PartiesRepository orders, saves and deletes parties, using the box and cloud of the
 * BackOfficeTest fixture. party() builds records whose activity times the test picks. run()
 * carries a call to its end, while start() leaves it pending so that its progress can be read
 * through done.
 */
#include "core/database/repositories/parties_repository.h"

#include "backoffice_fixture.h"
#include "cloud/value/timestamp.h"
#include "core/database/database_service.h"

#include <gtest/gtest.h>

namespace {

Party party(const QString &id, const DateTime &createdAt, std::vector<DateTime> entryTimes = {}) {
    Party p;
    p.id = id;
    p.name = "Supplier " + id;
    p.createdAt = createdAt;
    for (const DateTime &at : entryTimes) {
        PartyEntry e;
        // Uses the count before the push, so the entries of "p1" get the ids "p10", "p11" and so
        // on.
        e.id = id + QString::number(p.entries.size());
        e.amount = 100;
        e.type = "gave";
        e.dateTime = at;
        p.entries.push_back(e);
    }
    return p;
}

class PartiesRepositoryTest : public BackOfficeTest {
protected:
    PartiesRepository repo;
};

TEST_F(PartiesRepositoryTest, LatestActivityFirst) {
    const DateTime today = DateTime::local(2025, 3, 10, 11);
    run(repo.save(party("week-old", today.addDays(-9), {today.addDays(-7)})));
    run(repo.save(party("new", today.addDays(-1))));
    // The newest entry sits in the middle on purpose. By its last entry "busy" would be two days
    // old and fall behind "new", which has no entries and counts by its creation yesterday.
    run(repo.save(party("busy", today.addDays(-30), {today.addDays(-20), today, today.addDays(-2)})));

    QStringList order;
    for (const auto &p : repo.getAll()) order << p->id;
    EXPECT_EQ(order, QStringList({"busy", "new", "week-old"}));
}

TEST_F(PartiesRepositoryTest, SavePushesTheWholePartyWithAServerTime) {
    Party p = party("p1", DateTime::local(2025, 3, 1), {DateTime::local(2025, 3, 2)});
    run(repo.save(p));
    // Saving again with no entries shows that the old list is overwritten both locally and in the
    // cloud, not merged.
    p.entries.clear();
    run(repo.save(p));

    ASSERT_TRUE(repo.getById("p1"));
    EXPECT_TRUE(repo.getById("p1")->entries.empty());
    const auto pushed = stored(doc("parties", "p1"));
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(pushed->value("entries").toList().isEmpty());
    EXPECT_EQ(pushed->value("createdAt").toString(), "2025-03-01T00:00:00.000");
    // createdAt travels as local ISO text, but updatedAt is a timestamp value.
    EXPECT_TRUE(pushed->value("updatedAt").canConvert<cloud::Timestamp>());
}

TEST_F(PartiesRepositoryTest, DeleteWaitsForTheCloudWithThePartyAlreadyGone) {
    run(repo.save(party("p1", DateTime::local(2025, 3, 1))));
    device.setOffline(true);

    // Offline, the task stays open on the cloud delete although the local record is already gone.
    const auto deleting = start(repo.remove("p1"));
    EXPECT_FALSE(*deleting.done);
    EXPECT_EQ(repo.getById("p1"), nullptr);
    EXPECT_TRUE(stored(doc("parties", "p1")));

    device.setOffline(false);
    EXPECT_TRUE(*deleting.done);
    EXPECT_FALSE(stored(doc("parties", "p1")));
}

TEST_F(PartiesRepositoryTest, AFailedCloudDeleteStillCompletesAndTheLocalDeleteStands) {
    run(repo.save(party("p1", DateTime::local(2025, 3, 1))));
    // The refused delete is logged instead of thrown, so run() returns normally and the party
    // doesn't come back.
    refuseWritesUnder("restaurants/u1/parties");
    run(repo.remove("p1"));
    EXPECT_EQ(repo.getById("p1"), nullptr);
    EXPECT_TRUE(log.contains("deleteParty failed: "));
    // Nothing stored under the id: the delete completes all the same.
    run(repo.remove("never-stored"));
    EXPECT_EQ(repo.getById("never-stored"), nullptr);
}

}  // namespace

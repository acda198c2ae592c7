/*
 * Puts the stored staff roster and the provider that serves it through their paces. Rows go in
 * through writeThrough with an optional business id, come back through cachedRoster and are
 * compared by name. The provider test chains the pieces: the cached roster answers first, a staff
 * record under the owner's root replaces it once the clock has moved, and that live list is then
 * found in the cache.
 */
#include "sign_in_world.h"

#include "features/auth/business_scope.h"
#include "features/auth/staff_cache_service.h"
#include "features/auth/staff_roster.h"

#include "core/database/box/box_variant.h"
#include "core/state/providers.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

StaffMember member(const QString &id, const QString &name) {
    StaffMember m;
    m.id = id;
    m.name = name;
    m.createdAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000);
    return m;
}

QStringList names(const std::vector<StaffMember> &list) {
    QStringList out;
    for (const auto &m : list) out << m.name;
    return out;
}

class StaffRosterTest : public SignInWorld {};

TEST_F(StaffRosterTest, CacheKeepsTheLastRosterAndSkipsBadEntries) {
    EXPECT_TRUE(StaffCacheService::cachedRoster().empty());
    runTask(StaffCacheService::writeThrough({member("s1", "Ravi"), member("s2", "Asha")}, std::nullopt));
    // Ravi before Asha rules out a sort by name, and createdAt is the same for both, so it cannot
    // decide the order either.
    EXPECT_EQ(names(StaffCacheService::cachedRoster()), (QStringList{"Ravi", "Asha"}));
    runTask(StaffCacheService::writeThrough({}, std::nullopt));  // an empty list keeps the roster
    EXPECT_EQ(StaffCacheService::cachedRoster().size(), 2u);
    // A bare integer is no member at all and is passed over, so the count stays at 2.
    runTask(DatabaseService::staffCacheBox().put(QStringLiteral("junk"), box::Value(int64_t(7))));
    EXPECT_EQ(StaffCacheService::cachedRoster().size(), 2u);
    // A member that cannot be read spoils the whole cache read: the screens get nothing rather than a wrong list.
    runTask(DatabaseService::staffCacheBox().put(QStringLiteral("bad"),
                                                 box::fromVariant(QVariantMap{{"assignedZoneIds", "not a list"}})));
    EXPECT_TRUE(StaffCacheService::cachedRoster().empty());
}

TEST_F(StaffRosterTest, ABusinessSwitchDuringTheWriteLeavesTheCacheEmpty) {
    runTask(StaffCacheService::writeThrough({member("s1", "Ravi")}, std::nullopt));
    session.insert("activeBusinessId", "b2");  // switched away from b1 before the write
    // The write names b1 while the session is already on b2. Not only is Old kept out: Ravi from
    // the earlier write is gone too.
    runTask(StaffCacheService::writeThrough({member("s9", "Old")}, QString("b1")));
    EXPECT_TRUE(StaffCacheService::cachedRoster().empty());
    runTask(StaffCacheService::writeThrough({member("s3", "New")}, QString("b2")));
    EXPECT_EQ(names(StaffCacheService::cachedRoster()), QStringList{"New"});
}

TEST_F(StaffRosterTest, ProviderAnswersFromTheCacheFirstThenLiveAndWritesThrough) {
    runTask(StaffCacheService::writeThrough({member("s0", "Cached")}, std::nullopt));
    state::ProviderContainer container;
    std::vector<QStringList> seen;
    using Roster = state::AsyncValue<std::vector<StaffMember>>;
    auto listening = container.listen<Roster>(
        staffRosterProvider,
        [&](const Roster *, const Roster &v) {
            if (v.hasValue()) seen.push_back(names(v.value()));
        },
        true);
    // No clock step or drain lies between listen and this check, so the first value has to arrive
    // during the listen call.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), QStringList{"Cached"});  // no root yet: the cache alone

    // The root appears; the provider looks again every 2 seconds.
    addStaff("restaurants/own1", "s1", "Ravi", "501", "1234", "waiter");
    ownerSignedIn("own1");
    clock->advance(2'000);
    testing_support::drainEvents();
    EXPECT_EQ(seen.back(), QStringList{"Ravi"});
    // A further drain lets the cache write that follows the live list finish before the cache is
    // read.
    testing_support::drainEvents();
    EXPECT_EQ(names(StaffCacheService::cachedRoster()), QStringList{"Ravi"});

    // Re-scoped: the subscription ends and the new build starts from the cache.
    seen.clear();
    invalidateBusinessScopedProviders(container);
    container.flush();
    testing_support::drainEvents();
    ASSERT_FALSE(seen.empty());
    // Because seen was cleared before the invalidation, front() is the first value of the new
    // build and not the old Cached.
    EXPECT_EQ(seen.front(), QStringList{"Ravi"});
}

TEST(BusinessScope, RegistriesHoldWhatExistsInOrder) {
    EXPECT_EQ(business_scope::localDataReloadNames().first(), "settings");
    const QStringList scoped = business_scope::businessScopedNames();
    EXPECT_EQ(scoped.first(), "local day close");
    EXPECT_TRUE(scoped.contains("staffRoster"));
}

}  // namespace

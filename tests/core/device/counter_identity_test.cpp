/*
 * Checks how a till gets, keeps and loses its counter number. An assignment lives in two places: a
 * text in the device's own "device_info" box and a claim document on the server that names the
 * holder. use() switches the running application between the two tills and empties the in-memory
 * caches, so cachedCounterId() answers again only once warmUp() or openDeviceInfoBox() has opened
 * the box. Claims are made through assign(), written straight into the server to play another
 * till, or passed in as hand-made lists.
 */
#include "device_world.h"

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// Two tills of restaurant u1 on one engine: the front till A and the bar till B.
class CounterIdentityTest : public DeviceWorld {
public:
    // Each id is read while its own till runs, because deviceIdOfCurrent() asks the running
    // application. A is started last, so a test begins as A with its box open and has to call
    // use(b) to act as B.
    CounterIdentityTest() : a(addDevice()), b(addDevice()) {
        use(b);
        bId = deviceIdOfCurrent();
        use(a);
        aId = deviceIdOfCurrent();
        runTask(CounterIdentity::warmUp());
    }

    bool assign(const QString &counter, bool takeOver = false) {
        return runTask(CounterIdentity::assign(cloud::Firestore::instance(), counter, takeOver));
    }
    // The assignment the running device keeps for restaurant u1's root business.
    box::Value storedAssignment() { return deviceInfoValue("counter_assign::u1::"); }

    // References into the `devices` deque; they stay valid because growing a deque at its end
    // moves no element.
    TestDevice &a;
    TestDevice &b;
    QString aId;
    QString bId;
    QStringList seeded;
    int changes = 0;

protected:
    // Notes each counter it is asked to seed.
    CounterIdentity::CounterSeeder seeder() {
        return [this](QString counter) -> QCoro::Task<> {
            seeded << counter;
            co_return;
        };
    }
    void onDeviceStarted() override {
        // use() calls this after resetDeviceState(), so the listener is set after the reset and
        // counts for whichever till was just started.
        CounterIdentity::setCounterChangeListener([this] { ++changes; });
    }
};

TEST_F(CounterIdentityTest, OnlyCountersOneToNineAreAssigned) {
    // " 12 " shows that trimming does not rescue a value: without its blanks it is "12", still
    // outside 1 to 9.
    for (const char *bad : {"0", "10", "", "A", " 12 "}) {
        EXPECT_FALSE(assign(QString::fromLatin1(bad))) << bad;
    }
    EXPECT_TRUE(storedAssignment().isAbsent());
    EXPECT_FALSE(stored("restaurants/u1/counter_claims/0"));
    EXPECT_EQ(engine->storage().lastVersion(), 0) << "nothing was written to the cloud";

    EXPECT_TRUE(assign(" 3 "));
    EXPECT_EQ(storedAssignment().toText(), "3");
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");
    const auto claim = stored("restaurants/u1/counter_claims/3");
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->value("counterId"), QVariant("3"));
    EXPECT_EQ(claim->value("deviceId"), QVariant(aId));
    EXPECT_EQ(claim->value("deviceName"), QVariant("Unknown Device"));
    EXPECT_EQ(claim->value("appVersion"), QVariant("2.5.38"));
    EXPECT_EQ(claim->value("claimedAt").value<cloud::Timestamp>(), cloud::Timestamp::fromMicros(clock->nowMicros()));
}

TEST_F(CounterIdentityTest, NoScopeNoAssignment) {
    session.clear();
    EXPECT_FALSE(assign("2"));
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
    EXPECT_FALSE(stored("restaurants/u1/counter_claims/2"));
}

TEST_F(CounterIdentityTest, ClaimStatesBetweenTwoDevices) {
    // A claims counter 2 while it is free.
    ASSERT_TRUE(assign("2"));
    EXPECT_EQ(claimHolder("2"), aId);

    // B may not take it silently, and stores nothing.
    use(b);
    EXPECT_FALSE(assign("2"));
    EXPECT_TRUE(storedAssignment().isAbsent());
    EXPECT_EQ(claimHolder("2"), aId);

    // B holds counter 4; A holds 5.
    ASSERT_TRUE(assign("4"));
    putClaimOnServer("5", aId, "Front", DateTime::now());

    // Taking over 2 replaces A's claim and releases B's own claim on 4, not A's on 5.
    EXPECT_TRUE(assign("2", true));
    EXPECT_EQ(claimHolder("2"), bId);
    // nullopt means that the document itself is gone; a claim with a blank holder would give an
    // empty text.
    EXPECT_EQ(claimHolder("4"), std::nullopt);
    EXPECT_EQ(claimHolder("5"), aId);
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "2");
    EXPECT_EQ(storedAssignment().toText(), "2");
}

TEST_F(CounterIdentityTest, ClaimWithoutHolderIsFree) {
    for (const QVariantMap &claim :
         {QVariantMap{{"counterId", "6"}}, QVariantMap{{"counterId", "6"}, {"deviceId", ""}}}) {
        putOnServer("restaurants/u1/counter_claims/6", claim);
        use(b);
        EXPECT_TRUE(assign("6"));
        EXPECT_EQ(claimHolder("6"), bId);
        runTask(CounterIdentity::warmUp());
    }
}

TEST_F(CounterIdentityTest, OfflineAssignStaysLocalAndReleasesNothing) {
    use(b);
    ASSERT_TRUE(assign("4"));
    b.link->setOnline(false);
    auto assigned = start(CounterIdentity::assign(cloud::Firestore::instance(), "2"));
    advance(2 * CounterIdentity::kClaimDocumentWaitMs);
    ASSERT_TRUE(assigned->has_value());
    // The first star reaches the optional, the second the bool in it. True means the counter was
    // taken locally although the server did not answer.
    EXPECT_TRUE(**assigned);
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "2");
    EXPECT_TRUE(log.contains("[CounterIdentity] claim of counter 2 unreached: "));

    // Back online: the queued claim lands, the claim on 4 is still B's.
    b.link->setOnline(true);
    advance(5'000);
    // Taking over 2 online released 4 in an earlier test. Offline that step is left out, so B
    // still holds 4 on the server while its box says 2.
    EXPECT_EQ(claimHolder("4"), bId);
}

TEST_F(CounterIdentityTest, AssignmentIsKeptPerScope) {
    ASSERT_TRUE(assign("3"));
    // The trimmed business id becomes the last part of the box key: "counter_assign::u1::" for the
    // root, "counter_assign::u1::cafe" here. The root's 3 is therefore not seen in this scope, and
    // assigning 5 does not overwrite it.
    session.insert("activeBusinessId", " cafe ");
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
    ASSERT_TRUE(assign("5"));
    EXPECT_EQ(deviceInfoValue("counter_assign::u1::cafe").toText(), "5");
    EXPECT_EQ(claimHolder("5"), std::nullopt) << "the business has its own claims";
    EXPECT_TRUE(stored("restaurants/u1/businesses/cafe/counter_claims/5"));

    session.remove("activeBusinessId");
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");
    use(a);  // read again from the box once it is open
    runTask(CounterIdentity::warmUp());
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");
}

TEST_F(CounterIdentityTest, CachedCounterNeedsTheOpenBoxAndSanitisesWhatItReads) {
    box::UntypedBox *infoBox = runTask(device::openDeviceInfoBox());
    struct Case {
        box::Value stored;
        const char *expected;
    } cases[] = {{box::Value(QStringLiteral(" 7 ")), "7"},
                 {box::Value(QStringLiteral("12")), ""},
                 {box::Value(int64_t(4)), ""},
                 {box::Value(QStringLiteral("0")), ""}};
    // The put goes past CounterIdentity, so its cache must be emptied before each read; the box
    // stays open, so the next read finds the new value. The integer 4 is within range but is not a
    // text, so it gives nothing, just like "12" and "0".
    for (const Case &c : cases) {
        runTask(infoBox->put(box::Key("counter_assign::u1::"), c.stored));
        CounterIdentity::resetForTests();
        EXPECT_EQ(CounterIdentity::cachedCounterId(), c.expected);
    }

    // Before "device_info" is opened at this start, nothing is known (and nothing cached).
    use(a);
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
    infoBox = runTask(device::openDeviceInfoBox());
    runTask(infoBox->put(box::Key("counter_assign::u1::"), box::Value("8")));
    // No reset stands between the empty answer above and this read, which shows that the answer
    // given with the box closed was not cached.
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "8");
}

TEST_F(CounterIdentityTest, ClaimsAreReadSortedAndOnlyTheServersCountAsLoaded) {
    putClaimOnServer("4", bId, "Bar", DateTime::local(2024, 5, 2, 9));
    putOnServer("restaurants/u1/counter_claims/2", {{"counterId", "  "}, {"deviceId", aId}});
    auto result = runTask(CounterIdentity::loadClaimsResult(cloud::Firestore::instance()));
    EXPECT_TRUE(result.loaded);
    ASSERT_EQ(result.claims.size(), 2u);
    // A blank counterId falls back to the document's id, here "2"; the missing name reads as an
    // empty text and the missing time as none.
    EXPECT_EQ(result.claims[0], (CounterClaim{"2", aId, "", std::nullopt}));
    EXPECT_EQ(result.claims[1], (CounterClaim{"4", bId, "Bar", DateTime::local(2024, 5, 2, 9)}));

    a.link->setOnline(false);
    result = runTask(CounterIdentity::loadClaimsResult(cloud::Firestore::instance()));
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.claims.size(), 2u) << "the device's cache still answers";

    a.link->setOnline(true);
    session.clear();
    EXPECT_TRUE(runTask(CounterIdentity::loadClaims(cloud::Firestore::instance())).empty());
}

TEST_F(CounterIdentityTest, ClaimOfTheWrongKindFailsTheWholeRead) {
    putClaimOnServer("4", bId, "Bar", std::nullopt);
    const std::vector<std::pair<const char *, QVariant>> bad{
        {"deviceId", 5}, {"appVersion", 2.5}, {"claimedAt", "2024-05-02T09:00:00.000"}, {"counterId", true}};
    for (const auto &[key, value] : bad) {
        // In the counterId round the key is listed twice; QVariantMap keeps the later value, so
        // the document holds true and not "3".
        putOnServer("restaurants/u1/counter_claims/3", {{"counterId", "3"}, {key, value}});
        LogCapture caseLog;
        const auto result = runTask(CounterIdentity::loadClaimsResult(cloud::Firestore::instance()));
        EXPECT_FALSE(result.loaded) << key;
        EXPECT_TRUE(result.claims.empty()) << key;
        EXPECT_TRUE(caseLog.contains("[CounterIdentity] loadClaims failed: ")) << key;
    }
}

TEST_F(CounterIdentityTest, UnassignedDeviceHealsToItsNewestClaim) {
    // Of A's claims on 2 (yesterday), 4 (now) and 3 (no time), the newest wins, and the one
    // without a time does not outrank it. B's claim on 5 is a minute newer still, but it names
    // another device and must not be picked.
    const DateTime today = DateTime::now();
    putClaimOnServer("2", aId, "Front", today.addDays(-1));
    putClaimOnServer("4", aId, "Front", today);
    putClaimOnServer("3", aId, "Front", std::nullopt);
    putClaimOnServer("5", bId, "Bar", today.addSeconds(60));

    EXPECT_TRUE(runTask(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), seeder())));
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "4");
    EXPECT_EQ(storedAssignment().toText(), "4");
    EXPECT_TRUE(log.contains("[CounterIdentity] self-healed to counter 4 from claim"));
    EXPECT_EQ(seeded, QStringList{"4"});
    EXPECT_EQ(changes, 1);

    // Assigned now, and its claim still names it: nothing changes.
    EXPECT_FALSE(runTask(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), seeder())));
    EXPECT_EQ(changes, 1);
}

TEST_F(CounterIdentityTest, ClaimsWithoutTimeHealByCounterOrder) {
    // 7 is written first, yet 3 is chosen: with no times to compare, the lower counter wins.
    putClaimOnServer("7", aId, "Front", std::nullopt);
    putClaimOnServer("3", aId, "Front", std::nullopt);
    EXPECT_TRUE(runTask(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), seeder())));
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");
}

TEST_F(CounterIdentityTest, HealWithoutMatterDoesNothing) {
    putClaimOnServer("4", bId, "Bar", DateTime::now());
    EXPECT_FALSE(runTask(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), seeder())))
        << "no claim of this device";

    // A claim read from the cache never heals.
    putClaimOnServer("2", aId, "Front", DateTime::now());
    runTask(CounterIdentity::loadClaims(cloud::Firestore::instance()));  // the cache now knows it
    a.link->setOnline(false);
    // The cached list does hold A's claim on 2, so the only thing that stops the heal is that the
    // list did not come from the server. A cached claim may be out of date, and another till may
    // hold the counter by now.
    EXPECT_FALSE(runTask(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), seeder())));
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
    EXPECT_TRUE(seeded.isEmpty());
    EXPECT_EQ(changes, 0);
}

TEST_F(CounterIdentityTest, DeviceWhoseClaimMovedIsUnassigned) {
    struct Case {
        const char *holderName;
        const char *logged;
    } cases[] = {{" Bar Till ", "[CounterIdentity] counter 3 taken over by Bar Till — this device is unassigned again"},
                 {"  ", "[CounterIdentity] counter 3 taken over by another device — this device is unassigned again"}};
    for (const Case &c : cases) {
        // The takeover is needed in the second round, where the server still shows B as the holder
        // of 3 from the first.
        ASSERT_TRUE(assign("3", true));
        putClaimOnServer("3", bId, c.holderName, DateTime::now());
        LogCapture caseLog;
        changes = 0;
        EXPECT_TRUE(runTask(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), seeder())))
            << c.holderName;
        EXPECT_TRUE(caseLog.contains(QString::fromUtf8(c.logged))) << caseLog.lines().join('|').toStdString();
        EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
        EXPECT_TRUE(storedAssignment().isAbsent());
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(CounterIdentityTest, MissingOrOwnClaimKeepsTheAssignment) {
    ASSERT_TRUE(assign("3"));
    // The lists are made by hand, so the server's claims play no part. In order: no claim, A's own
    // claim, a claim without a holder, and B's claim on another counter. Only a claim on the
    // assigned counter that names a different device, as in the last call, drops the assignment.
    EXPECT_FALSE(runTask(CounterIdentity::dropAssignmentIfClaimMoved({})));
    EXPECT_FALSE(runTask(CounterIdentity::dropAssignmentIfClaimMoved({CounterClaim{"3", aId, "Front", {}}})));
    EXPECT_FALSE(runTask(CounterIdentity::dropAssignmentIfClaimMoved({CounterClaim{"3", "", "", {}}})));
    EXPECT_FALSE(runTask(CounterIdentity::dropAssignmentIfClaimMoved({CounterClaim{"4", bId, "Bar", {}}})));
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");
    EXPECT_TRUE(runTask(CounterIdentity::dropAssignmentIfClaimMoved({CounterClaim{"3", bId, "Bar", {}}})));
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
}

TEST_F(CounterIdentityTest, ListenerFailureIsLoggedAndTheOwnerClearsOnlyItsOwn) {
    ASSERT_TRUE(assign("3"));
    const quint64 first = CounterIdentity::setCounterChangeListener([] { throw std::runtime_error("screen gone"); });
    EXPECT_TRUE(runTask(CounterIdentity::dropAssignmentIfClaimMoved({CounterClaim{"3", bId, "Bar", {}}})));
    EXPECT_TRUE(log.contains("[CounterIdentity] counter-change listener threw: screen gone"));

    int calls = 0;
    CounterIdentity::setCounterChangeListener([&] { ++calls; });
    CounterIdentity::clearCounterChangeListener(first);  // no longer its own: stays
    // B's claim existed only in the hand-made list, so the server does not show B on 3 and A needs
    // no takeover.
    ASSERT_TRUE(assign("3"));
    EXPECT_TRUE(runTask(CounterIdentity::dropAssignmentIfClaimMoved({CounterClaim{"3", bId, "Bar", {}}})));
    EXPECT_EQ(calls, 1);
}

}  // namespace

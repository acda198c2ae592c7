/*
 * Checks what FirebaseService keeps on a restaurant's root document: the day close, kitchen
 * display, meal period, ticket printer device, bill and billing counters and the till version. The
 * tests call the static service against the in-process engine; put() plays the server or another
 * till, stored() shows what arrived, and `device` goes offline or drops its listeners on demand.
 * Time moves only when a test advances the manual clock, usually to one millisecond before a limit
 * and then onto it. Tests without an owner clear both the session box and the signed-in uid.
 */
#include "gateway_fixture.h"
#include "support/test_support.h"

#include <QSysInfo>

using testing_support::runTask;

namespace {

// The root that belongs to the fixture's uid. It is the current root only while the session has no
// activeBusinessId; with "b2" there, the service writes to restaurants/u1/businesses/b2 instead.
const QString kRoot = QStringLiteral("restaurants/u1");

class FlagsTest : public GatewayTest {
protected:
    // The fixture's session, and a local day close that counts its loads.
    class DayCloseDevice : public firebase::DeviceSession {
    public:
        // Keeps a reference, so the wrapped session must outlive this object; the base fixture's
        // deviceSession does.
        explicit DayCloseDevice(const firebase::DeviceSession &session) : session_(session) {}
        std::optional<QVariant> sessionValue(const QString &key) const override { return session_.sessionValue(key); }
        std::optional<DateTime> localDayCloseAt() const override {
            ++loads;
            return value;
        }
        void storeLocalDayCloseAt(const std::optional<DateTime> &t) override { value = t; }
        std::optional<DateTime> value;
        mutable int loads = 0;

    private:
        const firebase::DeviceSession &session_;
    };
    // The two references below point into this member, so it has to stay declared before them.
    testing_support::Installed<DayCloseDevice> dayClose{deviceSession};
    std::optional<DateTime> &deviceValue = dayClose.value;
    int &deviceLoads = dayClose.loads;
};

// ---- day close ----

TEST_F(FlagsTest, LocalDayCloseIsLoadedOnceThenCached) {
    EXPECT_EQ(FirebaseService::lastLocalDayCloseAt(), std::nullopt);
    // Set behind the service's back, so only a fresh load can find it. The call above was load 1
    // and came back empty, the next one is load 2, and the third is answered from the kept value.
    deviceValue = DateTime::local(2024, 3, 4, 23, 40);
    EXPECT_EQ(FirebaseService::lastLocalDayCloseAt(), deviceValue);
    EXPECT_EQ(FirebaseService::lastLocalDayCloseAt(), deviceValue);
    EXPECT_EQ(deviceLoads, 2);  // an empty answer is asked again, a found one is kept
    // Clearing goes through to the device and not just to the kept value.
    FirebaseService::setLastLocalDayCloseAt(std::nullopt);
    EXPECT_EQ(deviceValue, std::nullopt);
}

TEST_F(FlagsTest, DayCloseMovesTheLocalTimeOnlyForwardButAlwaysWritesTheCloud) {
    const DateTime later = DateTime::local(2024, 3, 5, 23, 40);
    const DateTime earlier = DateTime::local(2024, 3, 5, 23, 10);
    deviceValue = later;
    // 23:10 lies before the local 23:40, so the local time stays, yet the call succeeds and the
    // cloud field goes to 23:10.
    EXPECT_TRUE(runTask(FirebaseService::markDayClosed(earlier)));
    EXPECT_EQ(FirebaseService::lastLocalDayCloseAt(), later);
    EXPECT_EQ(stored(kRoot)->value("lastDayCloseAt"), QVariant("2024-03-05T23:10:00.000"));

    const DateTime next = DateTime::local(2024, 3, 6, 23, 5);
    EXPECT_TRUE(runTask(FirebaseService::markDayClosed(next)));
    EXPECT_EQ(FirebaseService::lastLocalDayCloseAt(), next);
    EXPECT_EQ(deviceValue, next);
}

TEST_F(FlagsTest, DayCloseWithoutRootStillMovesTheLocalTime) {
    session.clear();
    device.setSignedInUid(std::nullopt);
    const DateTime at = DateTime::local(2024, 3, 5, 23, 10);
    // The result speaks for the cloud write alone: false here, while the local time still moves
    // from nothing to 23:10. A missing owner is an expected state, so it leaves no log line.
    EXPECT_FALSE(runTask(FirebaseService::markDayClosed(at)));
    EXPECT_EQ(FirebaseService::lastLocalDayCloseAt(), at);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(FlagsTest, DayCloseGivesUpAfterEightSeconds) {
    device.setOffline(true);
    // Offline, the commit stays queued and its task never ends by itself, so only the time-out can
    // finish this one.
    auto result = startValue(FirebaseService::markDayClosed(DateTime::local(2024, 3, 5, 23, 10)));
    clock->advance(7'999);
    EXPECT_FALSE(result->has_value());
    clock->advance(1);
    ASSERT_TRUE(result->has_value());
    // One star for the shared pointer, one for the optional; what is left is the bool that
    // markDayClosed returned.
    EXPECT_FALSE(**result);
    EXPECT_TRUE(log.contains("markDayClosed failed: deadline-exceeded"));
}

// ---- last day-close stream ----

struct Recorder {
    std::vector<std::optional<DateTime>> values;
    int errors = 0;
    // Declared after the fields its callbacks fill: listen() can deliver a first value before it
    // returns, so they must already be constructed by then. It is also destroyed before them.
    state::Subscription sub;
    // The callbacks capture `this`, so a Recorder must stay where it was built; a copy would leave
    // them filling the first one.
    explicit Recorder(const state::Stream<std::optional<DateTime>> &s)
        : sub(s.listen([this](const std::optional<DateTime> &v) { values.push_back(v); },
                       [this](std::exception_ptr) { ++errors; })) {}
};

TEST_F(FlagsTest, DayCloseStreamReadsTheKey) {
    // 17:40 UTC is 23:10 at five and a half hours ahead, so the second case holds only when the
    // local zone is UTC+5:30. Empty text, text that is no date and null all mean "no day close".
    const struct {
        QVariant value;
        std::optional<DateTime> expected;
    } cases[] = {
        {QVariant("2024-03-05T23:10:00.000"), DateTime::local(2024, 3, 5, 23, 10)},
        {QVariant("2024-03-05T17:40:00Z"), DateTime::local(2024, 3, 5, 23, 10)},
        {QVariant(""), std::nullopt},
        {QVariant("yesterday"), std::nullopt},
        {null(), std::nullopt},
    };
    Recorder r(FirebaseService::lastDayCloseAtStream());
    for (const auto &c : cases) {
        put(kRoot, {{"lastDayCloseAt", c.value}});
        ASSERT_FALSE(r.values.empty());
        EXPECT_EQ(r.values.back(), c.expected) << c.value.toString().toStdString();
        if (c.expected) {
            EXPECT_FALSE(r.values.back()->isUtc());
        }
    }
    // A number is the wrong type, which is handled differently from unreadable text: no value is
    // sent, not even an empty one, and the problem goes to the log.
    const std::size_t before = r.values.size();
    put(kRoot, {{"lastDayCloseAt", qlonglong(5)}});
    EXPECT_EQ(r.values.size(), before);
    EXPECT_TRUE(log.contains("[lastDayCloseAtStream]"));
}

TEST_F(FlagsTest, DayCloseStreamWaitsForAnOwnerInStepsOfTwoSeconds) {
    session.clear();
    device.setSignedInUid(std::nullopt);
    // The value is in place from the start, so the silence that follows comes from the missing
    // owner and not from missing data.
    put(kRoot, {{"lastDayCloseAt", "2024-03-05T23:10:00.000"}});
    Recorder r(FirebaseService::lastDayCloseAtStream());
    // The owner checks fall at 2, 4, 6, 8 and 10 seconds. The uid appears just after the last of
    // these, so it is noticed at 12 seconds and not at 11.999.
    clock->advance(10'000);
    EXPECT_TRUE(r.values.empty());
    session.insert("uid", "u1");
    clock->advance(1'999);
    EXPECT_TRUE(r.values.empty());
    clock->advance(1);
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_EQ(r.values[0], DateTime::local(2024, 3, 5, 23, 10));
    // Once the owner is found, the repeated check must not leave a timer behind.
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(FlagsTest, DayCloseStreamListensAgainFiveSecondsAfterAnError) {
    Recorder r(FirebaseService::lastDayCloseAtStream());
    // The stream answers at once even though no root document has been stored yet.
    ASSERT_EQ(r.values.size(), 1u);
    device.breakListeners(cloud::Error(cloud::ErrorCode::Unavailable, "gone"));
    EXPECT_EQ(r.errors, 1);
    // Written while no listener is attached, so the value can only arrive through the first
    // snapshot of the new listen, 5,000 ms after the break.
    put(kRoot, {{"lastDayCloseAt", "2024-03-06T23:00:00.000"}});
    clock->advance(4'999);
    EXPECT_EQ(r.values.size(), 1u);
    clock->advance(1);
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_EQ(r.values.back(), DateTime::local(2024, 3, 6, 23));
    EXPECT_EQ(device.liveListeners(), 1u);
}

TEST_F(FlagsTest, DayCloseStreamStopsWhenItsLastListenerLeaves) {
    auto stream = FirebaseService::lastDayCloseAtStream();
    Recorder a(stream);
    {
        Recorder b(stream);
        EXPECT_EQ(b.values.size(), 1u);  // a later listener still learns the current value
    }
    // b has left but a remains, so the cloud listener behind the shared stream must stay. It goes
    // when a, the last one, cancels.
    EXPECT_EQ(device.liveListeners(), 1u);
    a.sub.cancel();
    EXPECT_EQ(device.liveListeners(), 0u);
    // A stopped stream object does not start again and does not replay its last value; a caller
    // who wants more has to ask the service for a new stream.
    Recorder late(stream);
    EXPECT_TRUE(late.values.empty());
}

// ---- the other root streams ----

TEST_F(FlagsTest, KitchenDisplayStream) {
    std::vector<KitchenDisplayState> seen;
    int errors = 0;
    auto sub = FirebaseService::kitchenDisplayEnabledStream().listen(
        [&](const KitchenDisplayState &s) { seen.push_back(s); }, [&](std::exception_ptr) { ++errors; });
    ASSERT_EQ(seen.size(), 1u);
    // Without a root document the kitchen display counts as enabled, with no time.
    EXPECT_EQ(seen.back(), (KitchenDisplayState{true, std::nullopt}));
    put(kRoot, {{"kitchenDisplayEnabled", false}});
    EXPECT_EQ(seen.back(), (KitchenDisplayState{false, std::nullopt}));
    put(kRoot, {{"kitchenDisplayEnabled", true}, {"kitchenDisplayEnabledAt", "2024-03-05T09:30:00.000"}});
    EXPECT_EQ(seen.back(), (KitchenDisplayState{true, DateTime::local(2024, 3, 5, 9, 30)}));
    // A wrong type in either field gives an error in place of a value. The second error shows that
    // the first one did not end the stream.
    put(kRoot, {{"kitchenDisplayEnabled", "yes"}});
    EXPECT_EQ(errors, 1);
    put(kRoot, {{"kitchenDisplayEnabledAt", qlonglong(3)}});
    EXPECT_EQ(errors, 2);
    // The three values are the default, the "false" and the "true" with its time; neither bad
    // document added one.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(FlagsTest, MealPeriodAndKitchenTicketDevice) {
    std::vector<std::optional<QString>> periods;
    std::vector<QString> devices;
    int errors = 0;
    auto a = FirebaseService::activeMealPeriodStream().listen([&](const auto &p) { periods.push_back(p); });
    auto b = FirebaseService::kotPrinterDeviceIdStream().listen([&](const QString &d) { devices.push_back(d); },
                                                                [&](std::exception_ptr) { ++errors; });
    runTask(FirebaseService::setActiveMealPeriod(QStringLiteral("Lunch")));
    EXPECT_EQ(periods.back(), QStringLiteral("Lunch"));
    runTask(FirebaseService::setActiveMealPeriod(std::nullopt));
    // Clearing stores an explicit null. Had the key been removed, value() would give an invalid
    // QVariant, whose type is not Nullptr.
    EXPECT_EQ(stored(kRoot)->value("activeMealPeriod").typeId(), QMetaType::Nullptr);
    EXPECT_EQ(periods.back(), std::nullopt);
    // Neither empty text nor a number may come through as a period.
    for (const QVariant &odd : {QVariant(""), QVariant(qlonglong(2))}) {
        put(kRoot, {{"activeMealPeriod", odd}});
        EXPECT_EQ(periods.back(), std::nullopt);
    }
    // The root has no printer key so far, which reads as an empty id and not as an error. A number
    // under that key, further down, is an error.
    EXPECT_EQ(devices.back(), QString());
    put(kRoot, {{"kotPrinterDeviceId", "till-2"}});
    EXPECT_EQ(devices.back(), "till-2");
    put(kRoot, {{"kotPrinterDeviceId", qlonglong(2)}});
    EXPECT_EQ(errors, 1);
}

TEST_F(FlagsTest, TheOtherRootStreamsListenAgainFiveSecondsAfterTheCloudEndsThem) {
    // A till started before its sign-in reached the link was refused the root: its flags stayed
    // unknown for the run.
    std::vector<QString> devices;
    int errors = 0;
    auto sub = FirebaseService::kotPrinterDeviceIdStream().listen([&](const QString &d) { devices.push_back(d); },
                                                                  [&](std::exception_ptr) { ++errors; });
    ASSERT_EQ(devices.size(), 1u);
    device.breakListeners(cloud::Error(cloud::ErrorCode::Unauthenticated, "sign in to read"));
    EXPECT_EQ(errors, 1);
    // Changed while the stream is cut off; the fresh listen has to bring it, and not before the
    // full five seconds.
    put(kRoot, {{"kotPrinterDeviceId", "till-2"}});
    clock->advance(4'999);
    EXPECT_EQ(devices.size(), 1u);
    clock->advance(1);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices.back(), "till-2");
    EXPECT_EQ(device.liveListeners(), 1u);
    sub.cancel();
    EXPECT_EQ(device.liveListeners(), 0u);
    // There is no listener left to break, and ten seconds is twice the retry wait, so a retry that
    // outlived the subscription would show up here.
    device.breakListeners(cloud::Error(cloud::ErrorCode::Unauthenticated, "sign in to read"));
    clock->advance(10'000);
    EXPECT_EQ(device.liveListeners(), 0u) << "a stream nobody listens to does not come back";
}

TEST_F(FlagsTest, WithoutRootTheStreamsGiveOneDefault) {
    session.clear();
    device.setSignedInUid(std::nullopt);
    std::vector<KitchenDisplayState> kds;
    std::vector<std::optional<QString>> periods;
    std::vector<QString> devices;
    auto a = FirebaseService::kitchenDisplayEnabledStream().listen([&](const auto &v) { kds.push_back(v); });
    auto b = FirebaseService::activeMealPeriodStream().listen([&](const auto &v) { periods.push_back(v); });
    auto c = FirebaseService::kotPrinterDeviceIdStream().listen([&](const auto &v) { devices.push_back(v); });
    // The owner turns up after the streams have answered. Unlike the day-close stream, these do
    // not wait for one: neither the uid nor the new printer id adds to the single default.
    session.insert("uid", "u1");
    put(kRoot, {{"kotPrinterDeviceId", "till-2"}});
    EXPECT_EQ(kds, std::vector<KitchenDisplayState>{KitchenDisplayState{}});
    EXPECT_EQ(periods, std::vector<std::optional<QString>>{std::nullopt});
    EXPECT_EQ(devices, std::vector<QString>{QString()});
    runTask(FirebaseService::setActiveMealPeriod(QStringLiteral("Lunch")));
}

// ---- counters ----

TEST_F(FlagsTest, BillCounterIsWrittenAsGiven) {
    put(kRoot, {{"lastBillNumberC3", qlonglong(90)}, {"restaurantName", "Zerbano"}});
    // 12 replaces the higher 90, so the service does not keep the larger number. The write is
    // merged into the document: restaurantName survives it.
    runTask(FirebaseService::pushBillCounter("lastBillNumberC3", std::nullopt, 12));
    // A given path takes the place of the current root, even for a document that does not exist
    // yet.
    runTask(FirebaseService::pushBillCounter("lastBillNumberWin", QStringLiteral("restaurants/u1/businesses/b2"), 7));
    expectSameDocument(*stored(kRoot), {{"lastBillNumberC3", qlonglong(12)}, {"restaurantName", "Zerbano"}});
    expectSameDocument(*stored("restaurants/u1/businesses/b2"), {{"lastBillNumberWin", qlonglong(7)}});
}

TEST_F(FlagsTest, BillingCountersReadBackFromTheServer) {
    EXPECT_TRUE(runTask(FirebaseService::pushBillingCounters(3)));
    // The first field tells whether the read worked. That separates {true, 0}, where the document
    // is missing and the count is zero, from {false, 0}, where the stored value could not be used.
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{true, 3}));
    // A whole number stored as a double is accepted: 4.0 reads as 4.
    put(kRoot, {{"billingCounters", 4.0}});
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{true, 4}));
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters(QStringLiteral("restaurants/u1/businesses/none"))),
              (BillingCountersReading{true, 0}));
    put(kRoot, {{"billingCounters", "three"}});
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{false, 0}));
    EXPECT_TRUE(log.contains("readBillingCounters failed: "));
}

TEST_F(FlagsTest, OfflineCountersAnswerUnread) {
    put(kRoot, {{"billingCounters", qlonglong(3)}});
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{true, 3}));
    device.setOffline(true);
    // The store could still offer the 3 it saw a moment ago, but a remembered count must not pass
    // for the server's, so the answer is unread.
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{false, 0}));

    auto pushed = startValue(FirebaseService::pushBillingCounters(5));
    clock->advance(8'000);
    ASSERT_TRUE(pushed->has_value());
    // False means "not confirmed within eight seconds", not "undone". The write stays in the
    // device's queue and lands once it is online, which is why the last read gives 5.
    EXPECT_FALSE(**pushed);
    EXPECT_TRUE(log.contains("pushBillingCounters failed: deadline-exceeded"));
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{false, 0}));
    device.setOffline(false);
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{true, 5}));
}

TEST_F(FlagsTest, CountersWithoutRoot) {
    session.clear();
    device.setSignedInUid(std::nullopt);
    EXPECT_FALSE(runTask(FirebaseService::pushBillingCounters(3)));
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), BillingCountersReading{});
    runTask(FirebaseService::pushBillCounter("lastBillNumberWin", std::nullopt, 3));
    // None of the calls reached the store, and having no owner is not logged as a failure.
    EXPECT_EQ(device.commits(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// ---- till version ----

TEST_F(FlagsTest, TillVersionIsStampedOncePerRootPath) {
    runTask(FirebaseService::reportWinTillVersion());
    runTask(FirebaseService::reportWinTillVersion());
    EXPECT_EQ(device.commits(), 1);
    // The seen-at time can be compared exactly because the manual clock has not moved since the
    // stamp.
    expectSameDocument(*stored(kRoot), {{"winTillVersion", "2.5.38"},
                                        {"winTillSeenAt", DateTime::now().toIso8601String()},
                                        {"winTillName", QSysInfo::machineHostName()}});
    // Another active business means another root path, so a stamp is due again although this run
    // has already sent one.
    session.insert("activeBusinessId", "b2");
    refuseWritesUnder(kRoot + "/businesses/b2");
    runTask(FirebaseService::reportWinTillVersion());
    runTask(FirebaseService::reportWinTillVersion());
    // A refused attempt also counts as the one for its path: two calls leave a single failure
    // line.
    EXPECT_EQ(log.lines().filter("reportWinTillVersion failed: ").size(), 1);
}

}  // namespace

/*
 * Checks what a device remembers about itself in its "device_info" box: its id, its name and the
 * time since when it has been counter-aware. Calling use() again on the same till plays an
 * application restart, which empties the caches but keeps the box folder, so a value that survives
 * it must have come from the box. The manual clock makes the stamps exact.
 */
#include "device_world.h"

#include <QUuid>

using testing_support::runTask;

namespace {

class DeviceInfoTest : public DeviceWorld {};

TEST_F(DeviceInfoTest, IdIsMadeOnceAndKeptAcrossStarts) {
    TestDevice &till = addDevice();
    use(till);
    const QString id = runTask(DeviceInfoService::deviceId());
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random) << id.toStdString();
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(deviceInfoValue("device_id").toText(), id);
    EXPECT_EQ(runTask(DeviceInfoService::deviceId()), id);

    use(till);  // the application starts again
    EXPECT_EQ(runTask(DeviceInfoService::deviceId()), id);
    TestDevice &other = addDevice();
    use(other);
    EXPECT_NE(runTask(DeviceInfoService::deviceId()), id);
}

TEST_F(DeviceInfoTest, NameDefaultsToUnknownDeviceAndKeepsAStoredOne) {
    TestDevice &till = addDevice();
    use(till);
    EXPECT_EQ(runTask(DeviceInfoService::deviceName()), "Unknown Device");
    EXPECT_EQ(deviceInfoValue("device_name").toText(), "Unknown Device");

    box::UntypedBox *infoBox = runTask(device::openDeviceInfoBox());
    runTask(infoBox->put(box::Key("device_name"), box::Value(QStringLiteral("Front Till"))));
    use(till);
    EXPECT_EQ(runTask(DeviceInfoService::deviceName()), "Front Till");
}

TEST_F(DeviceInfoTest, UnusableBoxGivesFreshAnswersThatAreNotKept) {
    // No box folder: "device_info" cannot open.
    DatabaseService::shutdown();
    const QString first = runTask(DeviceInfoService::deviceId());
    const QString second = runTask(DeviceInfoService::deviceId());
    EXPECT_FALSE(first.isEmpty());
    // Differing ids show that an id which could not be stored is not kept in memory either; a
    // cached one would later change at the next start.
    EXPECT_NE(first, second);
    EXPECT_EQ(runTask(DeviceInfoService::deviceName()), "Unknown Device");

    // Once the box works, the id is made and kept.
    TestDevice &till = addDevice();
    use(till);
    const QString kept = runTask(DeviceInfoService::deviceId());
    EXPECT_NE(kept, first);
    EXPECT_EQ(runTask(DeviceInfoService::deviceId()), kept);
}

TEST_F(DeviceInfoTest, CounterAwareStampIsWrittenOnce) {
    TestDevice &till = addDevice();
    use(till);
    EXPECT_EQ(CounterIdentity::counterAwareSince(), std::nullopt);  // box not open yet
    const int64_t firstRun = clock->nowMicros() / 1000;
    runTask(CounterIdentity::warmUp());
    EXPECT_EQ(deviceInfoValue("counter_aware_since").toInteger(), firstRun);
    ASSERT_TRUE(CounterIdentity::counterAwareSince());
    EXPECT_EQ(CounterIdentity::counterAwareSince()->millisecondsSinceEpoch(), firstRun);
    EXPECT_FALSE(CounterIdentity::counterAwareSince()->isUtc());

    clock->advance(86'400'000);
    // One day has passed by now, so a start that stamped again would store firstRun + 86,400,000
    // and fail the check below.
    use(till);
    runTask(CounterIdentity::warmUp());
    EXPECT_EQ(deviceInfoValue("counter_aware_since").toInteger(), firstRun);

    // A value of another kind is replaced.
    box::UntypedBox *infoBox = runTask(device::openDeviceInfoBox());
    runTask(infoBox->put(box::Key("counter_aware_since"), box::Value(QStringLiteral("yesterday"))));
    EXPECT_EQ(CounterIdentity::counterAwareSince(), std::nullopt);
    // The stored text is not an integer, so warmUp() stamps the current time, even without a
    // restart. That is one day after firstRun.
    runTask(CounterIdentity::warmUp());
    EXPECT_EQ(deviceInfoValue("counter_aware_since").toInteger(), clock->nowMicros() / 1000);
}

}  // namespace

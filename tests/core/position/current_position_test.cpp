#include "core/position/current_position.h"
#include "support/test_support.h"

#include <QGeoPositionInfoSource>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// A source that answers a request the way a test says.
class FakeSource final : public QGeoPositionInfoSource {
public:
    enum class Answer { position, accessError, closed, timeout, refusedAtOnce, positionAtOnce, errorAtOnce };
    FakeSource(Answer answer, int *requests) : QGeoPositionInfoSource(nullptr), answer_(answer), requests_(requests) {
        if (answer == Answer::refusedAtOnce) error_ = AccessError;
    }
    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return error_; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override {
        ++*requests_;
        // Some sources answer inside the request itself (no receiver: an error at once).
        if (answer_ == Answer::positionAtOnce || answer_ == Answer::errorAtOnce) {
            destroyed_ = false;
            bool *destroyed = &destroyed_;
            if (answer_ == Answer::positionAtOnce)
                emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(25.2, 55.27), QDateTime::currentDateTimeUtc()));
            else
                emit errorOccurred(ClosedError);
            // The source is still inside its own call: it must not have been deleted under it.
            if (*destroyed) ++deletedInsideRequest;
            return;
        }
        QTimer::singleShot(0, this, [this] {
            switch (answer_) {
            case Answer::position:
                emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(12.9716, 77.5946), QDateTime::currentDateTimeUtc()));
                break;
            case Answer::accessError:
                error_ = AccessError;
                emit errorOccurred(AccessError);
                break;
            case Answer::closed:
                emit errorOccurred(ClosedError);
                break;
            case Answer::timeout:
            case Answer::refusedAtOnce:
            case Answer::positionAtOnce:
            case Answer::errorAtOnce:
                emit errorOccurred(UpdateTimeoutError);
                break;
            }
        });
    }

    ~FakeSource() override { destroyed_ = true; }
    static inline int deletedInsideRequest = 0;

private:
    static inline bool destroyed_ = false;
    Answer answer_;
    int *requests_;
    Error error_ = NoError;
};

TEST(CurrentPosition, YieldsThePositionOrNothing) {
    using A = FakeSource::Answer;
    struct Case {
        A answer;
        std::optional<Position> expected;
        int requests;
    };
    const Case cases[] = {
        {A::position, Position{12.9716, 77.5946}, 1},
        {A::accessError, std::nullopt, 1},
        {A::closed, std::nullopt, 1},
        {A::timeout, std::nullopt, 1},
        {A::refusedAtOnce, std::nullopt, 0},  // refused before: nothing is asked
        {A::positionAtOnce, Position{25.2, 55.27}, 1},
        {A::errorAtOnce, std::nullopt, 1},
    };
    for (const Case &c : cases) {
        int requests = 0;
        const auto got =
            runTask(currentPosition([&] { return new FakeSource(c.answer, &requests); }, 1000));
        EXPECT_EQ(got, c.expected) << int(c.answer);
        EXPECT_EQ(requests, c.requests) << int(c.answer);
    }
    EXPECT_EQ(FakeSource::deletedInsideRequest, 0);
}

TEST(CurrentPosition, NoSourceOrAFailingFactoryYieldsNothing) {
    EXPECT_EQ(runTask(currentPosition([] { return nullptr; })), std::nullopt);
    EXPECT_EQ(runTask(currentPosition([]() -> QGeoPositionInfoSource * { throw std::runtime_error("no plugin"); })),
              std::nullopt);
    EXPECT_EQ(runTask(currentPosition(nullptr)), std::nullopt);
}

}  // namespace

// A recorded drive named by ZERBANO_POSITION_NMEA stands in for the receiver: a read answers a
// fix of the track; a file that cannot be read gives no source, so no position.
TEST(CurrentPosition, ARecordedTrackStandsInForTheReceiver) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drive.nmea"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("$GPRMC,101500.00,A,1258.2960,N,07735.6760,E,12.0,90.0,181226,,,A*5D\r\n"
               "$GPRMC,101501.00,A,1258.2970,N,07735.6790,E,12.0,90.0,181226,,,A*52\r\n");
    file.close();

    qputenv("ZERBANO_POSITION_NMEA", path.toLocal8Bit());
    const std::optional<Position> fix = runTask(currentPosition(defaultPositionSource(), 5'000));
    ASSERT_TRUE(fix.has_value());
    EXPECT_NEAR(fix->lat, 12.9716, 0.001);
    EXPECT_NEAR(fix->lng, 77.5946, 0.001);

    qputenv("ZERBANO_POSITION_NMEA", dir.filePath(QStringLiteral("missing.nmea")).toLocal8Bit());
    EXPECT_FALSE(runTask(currentPosition(defaultPositionSource(), 1'000)).has_value());
    qunsetenv("ZERBANO_POSITION_NMEA");
}

// This machine's own platform source, whatever it is (without a service it may refuse while it
// is being set up): each read answers and the event loop goes on after it.
TEST(CurrentPosition, ThePlatformSourceAnswersEveryReadAndLeavesNothingQueued) {
    qunsetenv("ZERBANO_POSITION_NMEA");
    for (int i = 0; i < 3; ++i) {
        runTask(currentPosition(defaultPositionSource(), 2'000));
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

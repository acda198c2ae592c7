#include "core/position/current_position.h"
#include "support/test_support.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// A source that answers a request the way a test says.
class FakeSource final : public QGeoPositionInfoSource {
public:
    enum class Answer { position, accessError, closed, timeout, refusedAtOnce };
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
                emit errorOccurred(UpdateTimeoutError);
                break;
            }
        });
    }

private:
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
    };
    for (const Case &c : cases) {
        int requests = 0;
        const auto got =
            runTask(currentPosition([&] { return new FakeSource(c.answer, &requests); }, 1000));
        EXPECT_EQ(got, c.expected) << int(c.answer);
        EXPECT_EQ(requests, c.requests) << int(c.answer);
    }
}

TEST(CurrentPosition, NoSourceOrAFailingFactoryYieldsNothing) {
    EXPECT_EQ(runTask(currentPosition([] { return nullptr; })), std::nullopt);
    EXPECT_EQ(runTask(currentPosition([]() -> QGeoPositionInfoSource * { throw std::runtime_error("no plugin"); })),
              std::nullopt);
    EXPECT_EQ(runTask(currentPosition(nullptr)), std::nullopt);
}

}  // namespace

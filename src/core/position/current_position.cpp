#include "core/position/current_position.h"

#include "core/position/nmea_track.h"

#include "core/utils/log.h"

#include <QGeoPositionInfoSource>
#include <QPointer>

#include <coroutine>

PositionSourceFactory defaultPositionSource() {
    // A recorded track in NMEA sentences stands in for a receiver (a test drive on this machine).
    const QString track = qEnvironmentVariable("ZERBANO_POSITION_NMEA");
    if (!track.isEmpty()) return [track]() -> QGeoPositionInfoSource * { return NmeaTrackSource::create(track); };
    return [] { return QGeoPositionInfoSource::createDefaultSource(nullptr); };
}

namespace {

// Resumes its waiter with the first answer of the source: a position, an error, or its time-out.
struct FirstAnswer {
    QGeoPositionInfoSource *source;
    int timeoutMs;
    std::optional<Position> answer;
    std::coroutine_handle<> waiter;
    QMetaObject::Connection updated;
    QMetaObject::Connection failed;
    bool answered = false;
    bool suspending = false;  // inside await_suspend: an answer now must not resume the waiter

    bool await_ready() const noexcept { return false; }
    // A source may answer inside requestUpdate (one with no receiver fails at once): then the
    // waiter goes on without suspending, instead of being resumed from inside its own suspension.
    bool await_suspend(std::coroutine_handle<> h) {
        waiter = h;
        suspending = true;
        updated = QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                                   [this](const QGeoPositionInfo &info) {
                                       if (info.isValid())
                                           answer = Position{info.coordinate().latitude(), info.coordinate().longitude()};
                                       done();
                                   });
        // A refused permission, a closed source and the time-out all come as errors.
        failed = QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                                  [this](QGeoPositionInfoSource::Error) { done(); });
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        source->requestUpdate(timeoutMs);
        suspending = false;
        if (answered) waiter = {};
        return !answered;
    }
    std::optional<Position> await_resume() const { return answer; }
    void done() {
        QObject::disconnect(updated);
        QObject::disconnect(failed);
        if (answered) return;
        answered = true;
        if (!suspending)
            if (auto h = std::exchange(waiter, {})) h.resume();
    }
};

}  // namespace

QCoro::Task<std::optional<Position>> currentPosition(PositionSourceFactory factory, int timeoutMs) {
    std::unique_ptr<QGeoPositionInfoSource> source;
    try {
        source.reset(factory ? factory() : nullptr);
    } catch (...) {
        source.reset();
    }
    if (!source) co_return std::nullopt;
    if (source->error() == QGeoPositionInfoSource::AccessError) co_return std::nullopt;
    FirstAnswer first{source.get(), timeoutMs, std::nullopt, {}, {}, {}};
    const std::optional<Position> position = co_await first;
    co_return position;
}

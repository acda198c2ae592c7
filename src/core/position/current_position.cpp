#include "core/position/current_position.h"

#include "core/position/nmea_track.h"

#include "core/utils/log.h"

#include <QCoreApplication>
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
// A source may answer while it is being asked (one without a service refuses as soon as its
// methods are set): then the waiter goes on without suspending. A later answer resumes it from the event loop, never from
// inside the source's own signal, which the waiter's end deletes.
struct FirstAnswer {
    QGeoPositionInfoSource *source;
    int timeoutMs;
    std::optional<Position> answer;
    std::coroutine_handle<> waiter;
    QMetaObject::Connection updated;
    QMetaObject::Connection failed;
    bool asking = false;
    bool answered = false;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
        waiter = h;
        // Until the request is made, an answer only marks itself (a source may answer as soon as
        // its methods are set).
        asking = true;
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
        if (!answered) source->requestUpdate(timeoutMs);
        asking = false;
        if (!answered) return true;
        waiter = {};
        return false;
    }
    std::optional<Position> await_resume() const { return answer; }
    void done() {
        QObject::disconnect(updated);
        QObject::disconnect(failed);
        answered = true;
        if (asking) return;
        if (auto h = std::exchange(waiter, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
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

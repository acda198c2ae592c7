/*
 * Plays a recorded track through Qt's NMEA reader and lets many short-lived sources read from it.
 * The player belongs to the application and outlives each source, so a later request finds the
 * track further along instead of at its start. A request answers with the latest fix or, before
 * there is one, waits for the first.
 */
#include "core/position/nmea_track.h"

#include "core/utils/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QTimer>

namespace {

// One playing track per file for the run.
QNmeaPositionInfoSource *trackOf(const QString &file) {
    static QHash<QString, QPointer<QNmeaPositionInfoSource>> tracks;
    // The QPointer turns null once its track is destroyed, so a stale entry leads to a new player
    // instead of a dangling pointer.
    if (QNmeaPositionInfoSource *playing = tracks.value(file)) return playing;
    auto *device = new QFile(file);
    if (!device->open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("[Position] cannot read %1").arg(file));
        delete device;
        return nullptr;
    }
    auto *track = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, QCoreApplication::instance());
    device->setParent(track);
    track->setDevice(device);
    track->startUpdates();
    tracks.insert(file, track);
    return track;
}

}  // namespace

NmeaTrackSource *NmeaTrackSource::create(const QString &file) {
    QNmeaPositionInfoSource *track = trackOf(file);
    return track ? new NmeaTrackSource(track) : nullptr;
}

NmeaTrackSource::NmeaTrackSource(QNmeaPositionInfoSource *track) : QGeoPositionInfoSource(nullptr), track_(track) {}

QGeoPositionInfo NmeaTrackSource::lastKnownPosition(bool) const {
    return track_->lastKnownPosition();
}

QGeoPositionInfoSource::PositioningMethods NmeaTrackSource::supportedPositioningMethods() const {
    return SatellitePositioningMethods;
}

int NmeaTrackSource::minimumUpdateInterval() const {
    return track_->minimumUpdateInterval();
}

QGeoPositionInfoSource::Error NmeaTrackSource::error() const {
    return track_->error();
}

void NmeaTrackSource::startUpdates() {}

// The player is shared, so stopping one source must leave it running for the others.
void NmeaTrackSource::stopUpdates() {}

void NmeaTrackSource::requestUpdate(int timeout) {
    const QGeoPositionInfo latest = track_->lastKnownPosition();
    if (latest.isValid()) {
        // Answers from the event loop, after requestUpdate has returned to its caller.
        QTimer::singleShot(0, this, [this, latest] { emit positionUpdated(latest); });
        return;
    }
    // Before the first fix: the next one, or the time-out.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(track_, &QGeoPositionInfoSource::positionUpdated, this, [this, connection](const QGeoPositionInfo &info) {
        disconnect(*connection);
        emit positionUpdated(info);
    });
    QTimer::singleShot(timeout > 0 ? timeout : 30'000, this, [this, connection] {
        // Disconnecting clears the shared handle, so a fix that came first leaves nothing for the
        // time-out to report.
        if (!*connection) return;
        disconnect(*connection);
        emit errorOccurred(UpdateTimeoutError);
    });
}

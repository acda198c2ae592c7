#pragma once

// A recorded drive in NMEA sentences standing in for a position receiver: the track plays once
// for the whole run (in its own time), and each read answers the latest fix it reached.

#include <QGeoPositionInfoSource>
#include <QString>

class QNmeaPositionInfoSource;

class NmeaTrackSource final : public QGeoPositionInfoSource {
    Q_OBJECT
public:
    // The track of `file`, shared by every source made for it; none when it cannot be read.
    static NmeaTrackSource *create(const QString &file);

    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

private:
    explicit NmeaTrackSource(QNmeaPositionInfoSource *track);
    QNmeaPositionInfoSource *track_;
};

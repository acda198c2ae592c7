#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QGeoPositionInfoSource;

// A position in degrees.
struct Position {
    double lat = 0;
    double lng = 0;
    bool operator==(const Position &) const = default;
};

// Where the position comes from: the platform's default source, or a test's. Null: no source
// (location services off or no plugin on this system).
using PositionSourceFactory = std::function<QGeoPositionInfoSource *()>;
PositionSourceFactory defaultPositionSource();

// The device's position, read once: none when there is no source, the source refuses (no
// permission), fails, or gives nothing within `timeoutMs`. Never throws.
QCoro::Task<std::optional<Position>> currentPosition(PositionSourceFactory source = defaultPositionSource(),
                                                     int timeoutMs = 30'000);

#pragma once

#include <QCoroTask>
#include <QString>

// This installation's stable id and name, kept in the box "device_info" and cached for the run.
// Never fails: when the box cannot be used, a fresh id (or "Unknown Device") is answered
// without being stored or cached.
class DeviceInfoService {
public:
    DeviceInfoService() = delete;

    static constexpr const char *kUnknownDevice = "Unknown Device";

    // A random version-4 UUID made once and stored under "device_id".
    static QCoro::Task<QString> deviceId();
    // The stored "device_name", "Unknown Device" when none was ever set.
    static QCoro::Task<QString> deviceName();
    // The id once resolved in this run; "" before (never touches the box).
    static QString cachedDeviceId();
    // Makes sure the id exists; every error is ignored.
    static QCoro::Task<> warmUp();

    // Forgets the cached id and name (tests that switch between devices).
    static void resetForTests();
};

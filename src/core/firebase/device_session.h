#pragma once

#include "core/utils/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <optional>

namespace firebase {

// What the cloud gateway needs of the device it runs on. The application installs the device's
// own (FirebaseService::setDevice); a gateway without one sees an empty session, keeps no local
// day close and marks its claims with an id of this run. Each answer of this base is that
// "nothing", so a device overrides only what it has.
class DeviceSession {
public:
    virtual ~DeviceSession() = default;

    // A value of the session box "auth_session"; none when the box is not open or lacks the key.
    virtual std::optional<QVariant> sessionValue(const QString &key) const;
    // Stores a text in the session box (the restore's business fallback).
    virtual QCoro::Task<> storeSessionText(QString key, QString value);
    // The device value "localDayCloseAt" of the box "device_meta".
    virtual std::optional<DateTime> localDayCloseAt() const;
    // Stores the device value, or deletes it for none; started without waiting.
    virtual void storeLocalDayCloseAt(const std::optional<DateTime> &time);
    // This installation's id ("" when unknown): the mark a pending-bill settle leaves on the
    // bill's document.
    virtual QCoro::Task<QString> deviceId();
    // Seeds the bill-number series of the counter a restore healed this device to, from the
    // cloud's bills; awaited by the heal.
    virtual QCoro::Task<> seedHealedCounter(QString counterId);
};

// The device's boxes: the session box "auth_session" and the local day close of DatabaseService.
// The installation id is the device service's, so the application's session adds it.
class BoxDeviceSession : public DeviceSession {
public:
    std::optional<QVariant> sessionValue(const QString &key) const override;
    QCoro::Task<> storeSessionText(QString key, QString value) override;
    std::optional<DateTime> localDayCloseAt() const override;
    void storeLocalDayCloseAt(const std::optional<DateTime> &time) override;
};

}  // namespace firebase

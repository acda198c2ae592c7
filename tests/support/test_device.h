#pragma once

// The cloud gateway's device in a test, installed for the lifetime of the object; the device it
// replaced is installed again after it.

#include "core/firebase/device_session.h"
#include "core/firebase/firebase_service.h"

#include <QVariantMap>

#include <utility>

namespace testing_support {

template <typename Session>
class Installed : public Session {
public:
    template <typename... Args>
    explicit Installed(Args &&...args) : Session(std::forward<Args>(args)...), previous_(FirebaseService::device()) {
        FirebaseService::setDevice(this);
    }
    ~Installed() override { FirebaseService::setDevice(previous_); }
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;

private:
    firebase::DeviceSession *previous_;
};

// A session box held as a map, and an installation id; no local day close.
class SessionMap : public firebase::DeviceSession {
public:
    SessionMap() = default;
    explicit SessionMap(QVariantMap values) : session(std::move(values)) {}
    std::optional<QVariant> sessionValue(const QString &key) const override {
        if (!open || !session.contains(key)) return std::nullopt;
        return session.value(key);
    }
    // A copy: co_return moves from what it is given.
    QCoro::Task<QString> deviceId() override { co_return QString(id); }

    QVariantMap session;
    bool open = true;  // a closed box answers nothing
    QString id;        // "": the gateway's own id of this run
};

using TestDevice = Installed<SessionMap>;
// The device's own boxes, as the application has them (without the installation id).
using BoxDevice = Installed<firebase::BoxDeviceSession>;

}  // namespace testing_support

#pragma once

#include <functional>

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// The device's push messaging as the rider's screens need it: a token and the permission to
// show notifications.
class PushMessaging {
public:
    virtual ~PushMessaging() = default;
    virtual QCoro::Task<std::optional<QString>> token() = 0;
    virtual QCoro::Task<void> requestPermission() = 0;
    // Calls `onRefresh` at each new token until the returned cancel runs (none: no refreshes).
    virtual std::function<void()> onTokenRefresh(std::function<void()> onRefresh) {
        (void)onRefresh;
        return [] {};
    }
};

// This system has no push messaging service: no token, and nothing to ask.
class NoPushMessaging final : public PushMessaging {
public:
    QCoro::Task<std::optional<QString>> token() override;
    QCoro::Task<void> requestPermission() override;
};

// The rider's push token and notification permission. One instance for the run, made on first
// use; neither call ever throws.
class DriverPushService {
public:
    static DriverPushService &instance();

    // The device's token, or none when there is no service or it fails.
    QCoro::Task<std::optional<QString>> token();
    // Completes once the system has answered the permission request; the answer is ignored.
    QCoro::Task<void> ensurePermission();

    // Calls `listener` at each new token of the service until the returned cancel runs.
    std::function<void()> onTokenRefresh(std::function<void()> listener);
    // Tests put a fake service in; null restores NoPushMessaging.
    void setMessaging(std::shared_ptr<PushMessaging> messaging);

private:
    DriverPushService();
    std::shared_ptr<PushMessaging> messaging_;
};

// Messages that arrive while the application is in the background are not handled.
QCoro::Task<void> firebaseMessagingBackgroundHandler(QVariantMap message);

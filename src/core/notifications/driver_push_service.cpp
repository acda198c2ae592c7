/*
 * Offers a push token, a permission request and a refresh listener while keeping messaging
 * failures away from the caller: an exception becomes a log line, an empty answer or a cancel that
 * does nothing. messaging_ is never null, since the constructor and setMessaging() fall back to
 * NoPushMessaging, and the other methods use it unchecked.
 */
#include "core/notifications/driver_push_service.h"

#include "core/utils/log.h"

QCoro::Task<std::optional<QString>> NoPushMessaging::token() {
    co_return std::nullopt;
}

QCoro::Task<void> NoPushMessaging::requestPermission() {
    co_return;
}

DriverPushService::DriverPushService() : messaging_(std::make_shared<NoPushMessaging>()) {}

DriverPushService &DriverPushService::instance() {
    static DriverPushService service;
    return service;
}

void DriverPushService::setMessaging(std::shared_ptr<PushMessaging> messaging) {
    messaging_ = messaging ? std::move(messaging) : std::make_shared<NoPushMessaging>();
}

QCoro::Task<std::optional<QString>> DriverPushService::token() {
    // This copy lives in the coroutine's frame and keeps the service alive across the wait, even
    // if setMessaging() replaces it meanwhile.
    std::shared_ptr<PushMessaging> messaging = messaging_;
    try {
        auto asking = messaging->token();
        co_return co_await std::move(asking);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Push] token failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        logLine(QStringLiteral("[Push] token failed: unknown error"));
    }
    co_return std::nullopt;
}

QCoro::Task<void> DriverPushService::ensurePermission() {
    std::shared_ptr<PushMessaging> messaging = messaging_;
    try {
        auto asking = messaging->requestPermission();
        co_await std::move(asking);
    } catch (...) {
        // A refused or failed request changes nothing: the token is still read.
        logLine(QStringLiteral("[Push] permission not asked: %1").arg(describeError(std::current_exception())));
    }
}

std::function<void()> DriverPushService::onTokenRefresh(std::function<void()> listener) {
    try {
        return messaging_->onTokenRefresh(std::move(listener));
    } catch (...) {
        // The caller still gets a function it can run without checking for an empty one.
        return [] {};
    }
}

QCoro::Task<void> firebaseMessagingBackgroundHandler(QVariantMap) {
    co_return;
}

/*
 * Forwards the session's device needs to the local store, the settings repository and the device
 * id service, holding no state of its own. Each method waits for its call to end, so a caller that
 * awaits it can rely on the box being open or the data being cleared.
 */
#include "features/auth/local_session_device.h"

#include "features/auth/session_box.h"

#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/device/device_info_service.h"

QCoro::Task<box::UntypedBox *> LocalSessionDevice::sessionBox() {
    auto opening = DatabaseService::store().openUntypedBox(QString::fromLatin1(session_box::kBoxName));
    co_return co_await opening;
}

QCoro::Task<box::UntypedBox *> LocalSessionDevice::otpCooldownBox() {
    auto opening = DatabaseService::store().openUntypedBox(QStringLiteral("otp_cooldown"));
    co_return co_await opening;
}

QCoro::Task<void> LocalSessionDevice::clearAllData() {
    auto clearing = DatabaseService::clearAllData();
    co_await clearing;
}

QCoro::Task<void> LocalSessionDevice::seedCountry(QString country) {
    auto seeding = SettingsRepository().seedCountryLocal(std::move(country));
    co_await seeding;
}

QCoro::Task<QString> LocalSessionDevice::deviceId() {
    auto reading = DeviceInfoService::deviceId();
    co_return co_await reading;
}

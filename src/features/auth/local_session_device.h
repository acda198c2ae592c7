#pragma once

#include "features/auth/session_services.h"

// The session's device side over the local store, the settings record and the device id.
class LocalSessionDevice final : public SessionDevice {
public:
    QCoro::Task<box::UntypedBox *> sessionBox() override;
    QCoro::Task<box::UntypedBox *> otpCooldownBox() override;
    QCoro::Task<void> clearAllData() override;
    QCoro::Task<void> seedCountry(QString country) override;
    QCoro::Task<QString> deviceId() override;
};

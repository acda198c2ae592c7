#pragma once

#include "features/auth/staff_login_result.h"

#include "cloud/client/services/functions_client.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace cloud {
class AuthClient;
}

// The device flags the splash reads in the box "onboarding".
struct OnboardingFlags {
    bool permissionsAsked = false;
    bool onboardingDone = false;
    bool operator==(const OnboardingFlags &) const = default;
};

// What the sign-in flows need of the device and the cloud beyond the session: restores, the
// local store, server calls and the staff sign-in paths. The application's form is over the
// gateway and the local store; tests give their own.
class SignInServices {
public:
    virtual ~SignInServices() = default;

    // The cloud's first sign-in state; throws at once when the cloud was not started.
    virtual QCoro::Task<void> firstAuthState() = 0;
    // A failure when the restore did not run to its end (the gateway logged why).
    virtual QCoro::Task<utils::Result<>> restoreAllData(RestoreOptions options) = 0;
    virtual QCoro::Task<bool> hasCloudData(QString uid) = 0;
    // The staff document under the root of `uid` and `businessId`, none when missing; throws
    // "no restaurant scope" without a root.
    virtual QCoro::Task<std::optional<QVariantMap>> staffDocument(QString uid, QString businessId, QString staffId) = 0;
    virtual bool hasSettings() = 0;
    virtual bool billsEmpty() = 0;
    virtual QString lastOwnerUid() = 0;
    virtual QCoro::Task<void> clearAllData() = 0;
    virtual QCoro::Task<void> seedCountryLocal(QString country) = 0;
    // The flags with their read-failure rules: unreadable "permissions_asked" counts as true,
    // unreadable "onboarding_done" as false.
    virtual QCoro::Task<OnboardingFlags> onboardingFlags() = 0;
    virtual QCoro::Task<std::optional<QVariantMap>> claimStaffAccess() = 0;
    virtual QCoro::Task<std::vector<BusinessEntry>> getBusinesses() = 0;
    // POSTs {"code"} to "pairWindowsDevice", bounded at 20 seconds.
    virtual QCoro::Task<cloud::EndpointAnswer> pairWindowsDevice(QString code) = 0;
    virtual QCoro::Task<void> signInWithCustomToken(QString token) = 0;
    virtual QCoro::Task<void> signOut() = 0;
    virtual QCoro::Task<StaffLoginResult> findByMobileAndPin(QString mobile, QString pin, StaffRole role) = 0;
    virtual QCoro::Task<StaffLoginResult> loginCrossTablet(QString mobile, QString pin,
                                                           std::optional<StaffRole> role) = 0;
};

// What became of the device's local data at a sign-in.
enum class LocalData { kept, cleared };
// Empties the local data when it belongs to an owner other than `ownerUid` (a recorded owner
// only); a failure is logged and the sign-in goes on (it counts as cleared).
QCoro::Task<LocalData> clearAnotherOwnersData(std::shared_ptr<SignInServices> services, QString ownerUid);
// Restores for at most `waitMs`; a restore that throws is logged as "<what>: <cause>" and the
// sign-in goes on with what the device has.
QCoro::Task<void> restoreWithin(std::shared_ptr<SignInServices> services, RestoreOptions options, qint64 waitMs,
                                QString what);

// The application's sign-in services over the gateway, the local store and the device's cloud.
class DeviceSignInServices final : public SignInServices {
public:
    static constexpr qint64 kPairingTimeoutMs = 20'000;

    DeviceSignInServices(std::shared_ptr<cloud::FunctionsClient> functions, std::shared_ptr<cloud::AuthClient> auth)
        : functions_(std::move(functions)), auth_(std::move(auth)) {}

    QCoro::Task<void> firstAuthState() override;
    QCoro::Task<utils::Result<>> restoreAllData(RestoreOptions options) override;
    QCoro::Task<bool> hasCloudData(QString uid) override;
    QCoro::Task<std::optional<QVariantMap>> staffDocument(QString uid, QString businessId, QString staffId) override;
    bool hasSettings() override;
    bool billsEmpty() override;
    QString lastOwnerUid() override;
    QCoro::Task<void> clearAllData() override;
    QCoro::Task<void> seedCountryLocal(QString country) override;
    QCoro::Task<OnboardingFlags> onboardingFlags() override;
    QCoro::Task<std::optional<QVariantMap>> claimStaffAccess() override;
    QCoro::Task<std::vector<BusinessEntry>> getBusinesses() override;
    QCoro::Task<cloud::EndpointAnswer> pairWindowsDevice(QString code) override;
    QCoro::Task<void> signInWithCustomToken(QString token) override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<StaffLoginResult> findByMobileAndPin(QString mobile, QString pin, StaffRole role) override;
    QCoro::Task<StaffLoginResult> loginCrossTablet(QString mobile, QString pin, std::optional<StaffRole> role) override;

private:
    std::shared_ptr<cloud::FunctionsClient> functions_;
    std::shared_ptr<cloud::AuthClient> auth_;
};

#pragma once

#include "features/auth/staff_login_result.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace cloud {
class AuthClient;
class FunctionsClient;
}  // namespace cloud

// The staff sign-in through the server endpoint "staffLogin", for a device where nobody is
// signed in: on success the device is signed in to the cloud as the staff member.
class StaffServiceCrossTablet {
public:
    static constexpr qint64 kRequestTimeoutMs = 15'000;

    StaffServiceCrossTablet(std::shared_ptr<cloud::FunctionsClient> functions, std::shared_ptr<cloud::AuthClient> auth)
        : functions_(std::move(functions)), auth_(std::move(auth)) {}

    // The member with its restaurant and business, or the refusal worded for the user.
    QCoro::Task<StaffLoginResult> loginCrossTablet(QString mobile, QString pin,
                                                   std::optional<StaffRole> role = std::nullopt) const;

private:
    std::shared_ptr<cloud::FunctionsClient> functions_;
    std::shared_ptr<cloud::AuthClient> auth_;
};

#pragma once

#include "cloud/auth/rate_limiter.h"
#include "cloud/functions/function_context.h"
#include "cloud/functions/web.h"

namespace cloud::functions {

// Staff signing in: by mobile number and PIN on a device where nobody is signed in (the
// endpoint "staffLogin"), and by the phone code of their own mobile ("claimStaffAccess").
class StaffSignIn {
public:
    // Wrong PINs for one staff entry before it is locked for the rest of the window.
    static constexpr int kWrongPinLimit = 5;
    static constexpr qint64 kLockoutMs = 15 * 60 * 1000;
    static constexpr int kAttemptsPerAddress = 60;

    explicit StaffSignIn(FunctionContext context);

    // {"mobile", "pin", "role"?} -> 200 with the custom token and the member, or a status
    // and {"message"} for the user.
    // Wrong PINs lock one staff entry (a mobile in one restaurant), not the mobile everywhere.
    QCoro::Task<web::Response> staffLogin(web::Request request);
    // Gives the signed-in phone account the claims of the staff member with that mobile
    // (and takes them away when it is no longer staff). {"restaurantUid"?} names the
    // restaurant to join when several list the mobile; an owner's account is left as it is.
    QVariant claimStaffAccess(const Caller &caller, const QVariant &data);

private:
    bool ownsRestaurant(const QString &uid);

    FunctionContext context_;
    auth::RateLimiter wrongPins_;
    auth::RateLimiter perAddress_;
};

}  // namespace cloud::functions

#pragma once

#include "cloud/auth/rate_limiter.h"
#include "cloud/functions/function_context.h"
#include "cloud/functions/web.h"

namespace cloud::functions {

// Pairing a billing desktop with the owner's phone: the owner asks for a one-time code
// ("generateWindowsPairingCode"), the desktop spends it for an owner sign-in
// ("pairWindowsDevice"). A code works once and for 10 minutes; codes live as server
// documents "_system/pairing/codes/<code>".
class DesktopPairing {
public:
    static constexpr qint64 kCodeLifetimeMs = 10 * 60 * 1000;
    static constexpr int kAttemptsPerAddress = 20;
    static constexpr qint64 kAttemptWindowMs = 10 * 60 * 1000;

    explicit DesktopPairing(FunctionContext context);

    // {"businessId"} -> {"code": "WIN-XXXX-XXXX", "expiresAtMs"}; the owner only.
    QVariant generateCode(const Caller &caller, const QVariant &data);
    // {"code"} -> 200 {"success": true, "token", "restaurantUid", "businessId", "name"?, "country"?},
    // or a status with {"success": false, "message"}.
    web::Response pair(const web::Request &request);

private:
    FunctionContext context_;
    auth::RateLimiter attempts_;
};

}  // namespace cloud::functions

#pragma once

#include "cloud/auth/rate_limiter.h"
#include "cloud/functions/caller_scope.h"
#include "cloud/functions/function_context.h"

namespace cloud::functions {

// The account's own functions: the maker's claim, deleting the restaurant, clearing its
// bills, and checking the void PIN the server keeps.
class AccountFunctions {
public:
    static constexpr int kWrongVoidPinLimit = 5;
    static constexpr qint64 kVoidPinLockoutMs = 15 * 60 * 1000;
    static constexpr int kDeleteChunk = 400;

    explicit AccountFunctions(FunctionContext context);

    // {"success": true} with the claim "superadmin" set, for the maker identities only.
    QVariant claimSuperadmin(const Caller &caller);
    // The owner's whole restaurant (every business, its files and "users/<uid>"); with
    // {"deleteLogin": true} also the sign-in account. {"success": true[, "loginError"]}.
    QVariant deleteMyRestaurant(const Caller &caller, const QVariant &data);
    // {"businessId": text or null} -> {"removed": n}; the owner only.
    QVariant clearMyBills(const Caller &caller, const QVariant &data);
    // {"pin", "businessId"?} -> {"configured", "ok"} against the void PIN hash of the caller's
    // business: the owner's named one when it is his own, else the business of the sign-in.
    QCoro::Task<QVariant> verifyVoidPin(Caller caller, QVariant data);

private:
    CallerScope voidPinScope(const Caller &caller, const QVariant &data) const;
    // Deletes the documents of a collection in chunks; returns how many.
    int clearCollection(const QString &collectionPath);
    int clearRoot(const QString &rootPath);

    FunctionContext context_;
    auth::RateLimiter wrongVoidPins_;
};

}  // namespace cloud::functions

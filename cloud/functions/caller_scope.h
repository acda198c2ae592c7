#pragma once

#include "cloud/model/protocol.h"

#include <QString>

#include <optional>

namespace cloud::functions {

// The restaurant a caller works for: the owner's uid and the business ("" for the root).
struct CallerScope {
    QString restaurantUid;
    QString businessId;
    QString rootPath() const;  // "restaurants/<uid>" or ".../businesses/<businessId>"
};

// A text claim ("" when missing or of another kind).
QString textClaim(const Caller &caller, const QString &name);

// Fails with unauthenticated when nobody is signed in.
void requireSignedIn(const Caller &caller);
// The restaurant owner himself (also on a paired desktop): signed in, no staff claims and no
// other restaurant named. Fails with unauthenticated or permission-denied otherwise.
void requireOwner(const Caller &caller);
// The caller's restaurant and business from its token; fails with permission-denied when
// the token names none usable.
CallerScope scopeOf(const Caller &caller);

// A document id, or nothing when it could reach another document ("", "a/b", "..").
bool isPlainId(const QString &id);

}  // namespace cloud::functions

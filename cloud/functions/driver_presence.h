#pragma once

#include "cloud/engine/engine.h"
#include "cloud/functions/web.h"

namespace cloud::functions {

// POST /functions/setDriverPresence {"restaurantId", "staffId", "name", "fcmToken"?, "online"}
// with the rider's identity token: keeps the rider's presence and push token in a server-only
// record ("_system/driverPresence/<restaurantId>/<staffId>") and answers 200. Only the staff
// member the token names (its "staffId" of its "restaurantUid") or the restaurant's owner may
// report; anyone else gets 401/403 and nothing is stored.
class DriverPresence {
public:
    explicit DriverPresence(engine::Engine &engine) : engine_(engine) {}
    web::Response set(const web::Request &request, const Caller &caller);

    // Where the presence of a rider is kept.
    static QString recordPath(const QString &restaurantId, const QString &staffId);

private:
    engine::Engine &engine_;
};

}  // namespace cloud::functions

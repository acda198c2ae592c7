#pragma once

#include "cloud/engine/engine.h"
#include "cloud/functions/caller_scope.h"

#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace cloud::functions {

// A staff document found across restaurants, with the restaurant and business it belongs to.
struct StaffEntry {
    QString path;
    QVariantMap data;
    CallerScope scope;

    QString staffId() const;
    QString name() const;   // "Staff" when missing
    QString role() const;   // the stored role text, "waiter" for anything unknown
    bool isActive() const;  // a missing "isActive" counts as active
};

// Every staff document whose "mobile" is one of `mobiles`, in path order.
std::vector<StaffEntry> findStaffByMobile(engine::Engine &engine, const QVariantList &mobiles);

// "Waiter", "Kitchen", "Manager", "Cashier", "Delivery Boy", "Other".
QString roleLabel(const QString &role);

// The claims a staff member's sign-in carries.
QVariantMap staffClaims(const StaffEntry &staff);

}  // namespace cloud::functions

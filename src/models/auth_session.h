#pragma once

#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

// Who is signed in on this device, in which role, for which owner and business, under
// which country's rules. Replaced whole on every change.
struct AuthSession {
    QString phone;  // empty for a paired desktop
    QString name;
    QString uid;  // the owner's cloud user id; scopes all cloud data, staff sessions too
    DateTime loginTime;
    QString role = QStringLiteral("admin");
    std::optional<QString> staffId;
    QString activeBusinessId;  // "" is the root business
    QString country = QStringLiteral("IN");
    std::optional<QStringList> allowedScreens;

    AuthSession copyWith(const QString &businessId) const {
        AuthSession copy = *this;
        copy.activeBusinessId = businessId;
        return copy;
    }
    bool operator==(const AuthSession &) const = default;
};

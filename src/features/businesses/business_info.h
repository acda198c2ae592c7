#pragma once

#include "core/firebase/firebase_service.h"
#include "features/auth/auth_session.h"

#include <QString>

#include <optional>
#include <vector>

namespace features::businesses {

// One business of the account as the lists show it; `id` is empty for the root business.
struct BusinessInfo {
    QString id{};
    QString name{};
    bool operator==(const BusinessInfo &) const = default;
};

BusinessInfo businessInfoOf(const BusinessEntry &entry);
std::vector<BusinessInfo> businessInfosOf(const std::vector<BusinessEntry> &entries);

// The session's active business ("" for the root business or without a session).
QString activeBusinessIdOf(const std::optional<AuthSession> &session);

// The busy texts of the switcher and the My Restaurants screen.
QString switchingText(const QString &name);
QString creatingText(const QString &name);

}  // namespace features::businesses

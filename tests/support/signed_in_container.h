#pragma once

// A provider container whose live mirrors follow a session of restaurant "u1" in `role`.

#include "core/state/provider_container.h"
#include "core/sync/back_office_mirrors.h"

#include <memory>
#include <vector>

namespace testing_support {

inline AuthSession sessionAs(const QString &role) {
    AuthSession session;
    session.uid = QStringLiteral("u1");
    session.role = role;
    return session;
}

inline std::unique_ptr<state::ProviderContainer> containerSignedInAs(const QString &role) {
    return std::make_unique<state::ProviderContainer>(
        std::vector<state::Override>{livesync::liveSyncSessionProvider.overrideWithValue(sessionAs(role))});
}

}  // namespace testing_support

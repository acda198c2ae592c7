#pragma once

// The gateway of a device's own cloud client, scoped to whoever is signed in on it (none while
// nobody is).

#include "cloud/client/services/auth_client.h"
#include "core/firebase/client_cloud_store.h"

#include <memory>
#include <optional>

namespace testing_support {

inline std::unique_ptr<firebase::ClientCloudStore> signedInGateway(cloud::Firestore db,
                                                                   std::shared_ptr<cloud::AuthClient> auth) {
    return std::make_unique<firebase::ClientCloudStore>(std::move(db), [auth]() -> std::optional<QString> {
        if (const auto user = auth->currentUser()) return user->uid;
        return std::nullopt;
    });
}

}  // namespace testing_support

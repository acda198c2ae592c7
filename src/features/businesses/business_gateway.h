#pragma once

#include "core/firebase/firebase_service.h"
#include "core/state/provider_container.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace features::businesses {

// What the businesses area asks of the cloud gateway, the local store and the session; the
// device's own by default, replaced step by step in tests.
struct BusinessGateway {
    std::function<QCoro::Task<std::vector<BusinessEntry>>()> getBusinesses;
    std::function<QCoro::Task<std::optional<QString>>(QString name)> createBusiness;
    std::function<QCoro::Task<QVariantMap>(QString businessId)> generatePairingCode;
    std::function<void()> beginRestoreGuard;
    std::function<void()> endRestoreGuard;
    // A failure when the restore did not run to its end (the gateway logged why).
    std::function<QCoro::Task<utils::Result<>>(RestoreOptions options)> restoreAllData;
    std::function<QCoro::Task<>()> clearAllData;
    // The session's new active business (AuthNotifier::setActiveBusiness of the container).
    std::function<QCoro::Task<>(state::ProviderContainer &container, QString businessId)> setActiveBusiness;
};

BusinessGateway deviceBusinessGateway();

}  // namespace features::businesses

/*
 * Fills a BusinessGateway with the real calls to FirebaseService, DatabaseService and the
 * container's auth notifier. No lambda captures anything, so the struct can be copied freely and
 * outlive this function.
 */
#include "features/businesses/business_gateway.h"

#include "features/auth/auth_providers.h"

#include "core/database/database_service.h"

namespace features::businesses {

BusinessGateway deviceBusinessGateway() {
    BusinessGateway gateway;
    gateway.getBusinesses = [] { return FirebaseService::getBusinesses(); };
    gateway.createBusiness = [](QString name) { return FirebaseService::createBusiness(std::move(name)); };
    gateway.generatePairingCode = [](QString id) { return FirebaseService::generateWindowsPairingCode(std::move(id)); };
    gateway.beginRestoreGuard = [] { FirebaseService::beginRestoreGuard(); };
    gateway.endRestoreGuard = [] { FirebaseService::endRestoreGuard(); };
    gateway.restoreAllData = [](RestoreOptions options) {
        return utils::doneOr(FirebaseService::restoreAllData(std::move(options)),
                             QStringLiteral("Could not restore your data."), QStringLiteral("business restore"));
    };
    gateway.clearAllData = [] { return DatabaseService::clearAllData(); };
    // The container arrives with each call instead of being captured, so one gateway serves any
    // container and holds no reference that could outlast it.
    gateway.setActiveBusiness = [](state::ProviderContainer &container, QString id) {
        return container.notifier(authProvider).setActiveBusiness(std::move(id));
    };
    return gateway;
}

}  // namespace features::businesses

#include "features/settings/hub_services.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/printer/logo_cache.h"
#include "cloud/client/firestore.h"

namespace features::settings {

namespace {

QCoro::Task<utils::Result<bool>> isFounder() {
    auto asking = FirebaseService::isSuperadmin();
    co_return co_await std::move(asking);
}

QCoro::Task<utils::Result<>> claimFounder() {
    auto claiming = FirebaseService::claimSuperadmin();
    if (co_await std::move(claiming)) co_return utils::Result<>();
    co_return utils::Failure{QStringLiteral("This account is not the founder."),
                             QStringLiteral("the claim was refused")};
}

}  // namespace

HubServices deviceHubServices() {
    HubServices s;
    s.isFounder = &isFounder;
    s.claimFounder = &claimFounder;
    s.uploadLogo = [](QString path) { return FirebaseService::uploadReceiptLogo(std::move(path)); };
    s.deleteLogo = [] { return FirebaseService::deleteReceiptLogo(); };
    s.forgetPrintedLogo = [] { return LogoCache::clear(); };
    s.hasSettings = [] { return DatabaseService::hasSettings(); };
    s.clearBillsEverywhere = [] { return FirebaseService::clearBillsEverywhere(); };
    s.clearLocalBills = []() -> QCoro::Task<> { co_await BillRepository().clearAll(); };
    s.deleteAccountEverywhere = [] { return FirebaseService::deleteAccountEverywhere(); };
    s.clearAllData = [] { return DatabaseService::clearAllData(); };
    s.unsentChanges = [] { return FirebaseService::database().unsentWriteCount(); };
    s.supportAddress = FirebaseService::supportEmail();
    s.website = QStringLiteral("https://zerbano.app");
    return s;
}

}  // namespace features::settings

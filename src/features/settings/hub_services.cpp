/*
 * Fills HubServices with the device's own answers: cloud work goes to FirebaseService, local work
 * to DatabaseService, BillRepository and LogoCache. The file-local coroutines turn the gateway's
 * bool and optional answers into Results that carry a text for the user and a reason.
 * deviceHubServices() ties them together and leaves `logout` and `openPrinterStore` empty; calling
 * an empty std::function throws, so they need to be set or tested first.
 */
#include "features/settings/hub_services.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/printer/logo_cache.h"
#include "features/settings/settings_hub_model.h"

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

// The upload answers just a link or nothing, so the reason for a failure is asked from
// FirebaseService once the upload has ended. A non-empty refusal is shown as it stands; otherwise
// the user is told to try again.
QCoro::Task<utils::Result<QString>> uploadLogo(QString path) {
    auto uploading = FirebaseService::uploadReceiptLogo(std::move(path));
    const std::optional<QString> link = co_await std::move(uploading);
    if (link) co_return *link;
    // A full storage is the owner's to free: trying again does not help.
    const QString full = FirebaseService::lastStorageRefusal();
    if (!full.isEmpty()) co_return utils::Failure{full, QStringLiteral("the restaurant's storage is full")};
    co_return utils::Failure{QStringLiteral("Could not upload logo — please try again"),
                             QStringLiteral("no download address")};
}

QCoro::Task<utils::Result<int64_t>> clearBillsEverywhere() {
    auto clearing = FirebaseService::clearBillsEverywhere();
    const std::optional<int64_t> removed = co_await std::move(clearing);
    // This tests for a value, not for a number above zero: 0 bills removed is a success, nullopt
    // is the failure.
    if (removed) co_return *removed;
    co_return utils::Failure{clearedBillsMessage(std::nullopt), QStringLiteral("the server was not reached")};
}

QCoro::Task<utils::Result<>> deleteAccountEverywhere() {
    auto deleting = FirebaseService::deleteAccountEverywhere();
    // The optional is read the other way round here: a value is the refusal, nullopt means the
    // account is gone.
    const std::optional<QString> refusal = co_await std::move(deleting);
    if (!refusal) co_return utils::Result<>();
    co_return utils::Failure{*refusal, *refusal};
}

}  // namespace

HubServices deviceHubServices(cloud::Firestore db) {
    HubServices s;
    s.isFounder = &isFounder;
    s.claimFounder = &claimFounder;
    s.uploadLogo = &uploadLogo;
    s.deleteLogo = [] { return FirebaseService::deleteReceiptLogo(); };
    s.forgetPrintedLogo = [] { return LogoCache::clear(); };
    s.hasSettings = [] { return DatabaseService::hasSettings(); };
    s.clearBillsEverywhere = &clearBillsEverywhere;
    // The temporary repository lives until the end of the full expression, so it outlasts the
    // awaited clearAll().
    s.clearLocalBills = []() -> QCoro::Task<> { co_await BillRepository().clearAll(); };
    s.deleteAccountEverywhere = &deleteAccountEverywhere;
    s.clearAllData = [] { return DatabaseService::clearAllData(); };
    // The lambda holds its own copy of the client, because the parameter is gone when the count is
    // asked for.
    s.unsentChanges = [db] { return db.unsentWriteCount(); };
    s.supportAddress = FirebaseService::supportEmail();
    s.website = QStringLiteral("https://zerbano.app");
    return s;
}

}  // namespace features::settings

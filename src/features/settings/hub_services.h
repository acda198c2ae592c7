#pragma once

#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "core/utils/result.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace features::settings {

// What the settings hub and its account actions do outside the screen. The device's answers
// come from the cloud gateway and the local store; `logout` is the session's sign-out, which
// the application hands in (the sign-in area sits above this one). Tests give their own.
struct HubServices {
    // Whether the signed-in account is the maker's.
    std::function<QCoro::Task<utils::Result<bool>>()> isFounder;
    // The founder tools for this account, or the refusal ("This account is not the founder.").
    std::function<QCoro::Task<utils::Result<>>()> claimFounder;
    // The logo's download address, or the failure ("Could not upload logo — please try again").
    std::function<QCoro::Task<utils::Result<QString>>(QString path)> uploadLogo;
    std::function<QCoro::Task<>()> deleteLogo;
    std::function<QCoro::Task<>()> forgetPrintedLogo;
    // The device holds a named settings record.
    std::function<bool()> hasSettings;
    // Bills removed in the cloud, or the failure when the server was not reached.
    std::function<QCoro::Task<utils::Result<int64_t>>()> clearBillsEverywhere;
    std::function<QCoro::Task<>()> clearLocalBills;
    // The account gone everywhere, or the failure with the server's message for the user.
    std::function<QCoro::Task<utils::Result<>>()> deleteAccountEverywhere;
    std::function<QCoro::Task<>()> clearAllData;
    std::function<QCoro::Task<>()> logout;
    // Writes of this device the cloud has not taken yet.
    std::function<int()> unsentChanges;
    // "Buy a Printer": the shop, or the maker's sales chat where the shop does not deliver.
    // The application sets it (the shop sits beside this area); empty, the row opens the page.
    std::function<void(QWidget *from, state::ProviderContainer &container)> openPrinterStore;
    QString supportAddress;
    QString website;
};

// The device's services, counting the unsent writes of `db`; `logout` stays empty until the
// application sets it.
HubServices deviceHubServices(cloud::Firestore db);

inline const auto hubServicesProvider =
    state::Provider<std::shared_ptr<const HubServices>>(QStringLiteral("settingsHubServices"), [](state::Ref &ref) {
        return std::make_shared<const HubServices>(deviceHubServices(ref.watch(cloudClientProvider)));
    });

}  // namespace features::settings

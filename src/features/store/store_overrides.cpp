/*
 * Starts from the device's hub services and replaces only the sign-out and the printer shop's
 * opener, leaving the rest as they were. The cloud client is watched, so a change of it builds the
 * services anew.
 */
#include "features/store/store_overrides.h"

#include "core/firebase/cloud_client_provider.h"
#include "features/auth/auth_providers.h"
#include "features/settings/hub_services.h"
#include "features/store/printer_store_entry.h"

#include <memory>

namespace features::store {

std::vector<state::Override> storeOverrides() {
    return {
        features::settings::hubServicesProvider.overrideWith([](state::Ref &ref) {
            features::settings::HubServices services =
                features::settings::deviceHubServices(ref.watch(cloudClientProvider));
            // The captured ref looks the notifier up at each sign-out, not when the services are
            // built.
            services.logout = [ref]() mutable { return ref.notifier(authProvider).logout(); };
            services.openPrinterStore = openPrinterStore;
            return std::shared_ptr<const features::settings::HubServices>(
                std::make_shared<features::settings::HubServices>(std::move(services)));
        }),
    };
}

}  // namespace features::store

/*
 * Supplies values for provider slots of the day close and local data areas, pointing them at the
 * report and dashboard providers. Data flows one way: a change of the report bills becomes a new
 * number, while a day close or bill refresh names the providers to compute again.
 */
#include "features/reports/reports_overrides.h"

#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/day_close_services.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/reports/reports_providers.h"
#include "features/waiter/waiter_providers.h"

#include <memory>

namespace features::reports {

std::vector<state::Override> reportsOverrides() {
    namespace dc = features::dayclose;
    return {
        dc::billsChangeProvider.overrideWith([](state::Ref &ref) {
            // The number itself means nothing; it only has to differ each time (1, 2, 3), so that
            // a watcher comparing values sees a change.
            static int64_t changes = 0;
            ref.watch(reportBillsProvider);
            return ++changes;
        }),
        dc::dayCloseServicesProvider.overrideWith([](state::Ref &ref) {
            // Held as non-const until dayClosed is set, then shared as const.
            auto services = std::make_shared<dc::DayCloseServices>(
                dc::deviceDayCloseServices(ref.watch(features::waiter::waiterOrderServiceProvider)));
            services->dayClosed = [](state::ProviderContainer &container) {
                container.invalidate(features::dashboard::dashboardDataProvider);
                container.invalidate(reportBillsProvider);
            };
            return std::shared_ptr<const dc::DayCloseServices>(std::move(services));
        }),
        // A good bill refresh brings the dashboard's and the reports' figures up to date.
        features::local_data::billFiguresProvider.overrideWithValue(
            features::local_data::BillFigures{&features::dashboard::dashboardDataProvider, &reportBillsProvider}),
    };
}

}  // namespace features::reports

#include "features/dayclose/day_close_routes.h"

#include "core/router/screen_builders.h"
#include "features/dayclose/close_history.h"
#include "features/dayclose/day_close_screen.h"
#include "features/dayclose/page_navigation.h"
#include "features/dayclose/z_report_screen.h"

namespace features::dayclose {

void registerDaycloseRoutes() {
    registerScreen(QStringLiteral("/settings/day-close"),
                   [](const Location &, state::ProviderContainer &container) { return new DayCloseScreen(container); });
    setZReportOpener([](QWidget *, state::ProviderContainer &container, const ZReportInputs &inputs) {
        pushPage(QStringLiteral("/settings/day-close/report"), new ZReportScreen(inputs, container));
    });
}

}  // namespace features::dayclose

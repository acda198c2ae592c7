/*
 * Maps four settings paths to builder functions, each of which makes a new page whenever it is
 * called. The pages are returned without a parent, so the caller has to give each one an owner.
 */
#include "features/help/help_routes.h"

#include "core/router/screen_builders.h"
#include "features/help/founder_demo_screen.h"
#include "features/help/help_support_screen.h"
#include "features/help/legal_screen.h"

namespace features::help {

void registerHelpPages() {
    registerScreen(QStringLiteral("/settings/terms"), [](const Location &) { return new TermsScreen; });
    registerScreen(QStringLiteral("/settings/privacy"), [](const Location &) { return new PrivacyPolicyScreen; });
    registerScreen(QStringLiteral("/settings/help"), [](const Location &) { return new HelpSupportScreen; });
    // The only one of the four whose builder is handed the provider container.
    registerScreen(
        QStringLiteral("/settings/founder/demo-videos"),
        [](const Location &, state::ProviderContainer &container) { return new FounderDemoScreen(container); });
}

}  // namespace features::help

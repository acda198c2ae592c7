// The terms, privacy and help pages for zerbano-screens.
#include "features/help/help_support_screen.h"
#include "features/help/legal_screen.h"
#include "tools/screens/registry/screen_registry.h"

using namespace features::help;

void registerHelpScreens(screens::Registry &registry) {
    registry.add(screens::Entry{.name = QStringLiteral("help.terms"),
                                .build = [](screens::Context &) -> QWidget * { return new TermsScreen; }});
    registry.add(screens::Entry{.name = QStringLiteral("help.privacy"),
                                .build = [](screens::Context &) -> QWidget * { return new PrivacyPolicyScreen; }});
    registry.add(screens::Entry{.name = QStringLiteral("help.support"),
                                .build = [](screens::Context &) -> QWidget * { return new HelpSupportScreen; }});
}

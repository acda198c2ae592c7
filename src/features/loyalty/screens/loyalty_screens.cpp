#include "features/loyalty/loyalty_settings_screen.h"
#include "features/settings/widgets/settings_toggle_row.h"
#include "core/widgets/chips.h"
#include "tools/screens/registry/screen_registry.h"

using namespace features::loyalty;

namespace {

// Turns the scheme on and picks stamps (0) or points (1), as the owner would.
std::function<void(screens::Context &, QWidget *)> switchedOn(int scheme) {
    return [scheme](screens::Context &, QWidget *shown) {
        auto *on = shown->findChild<features::settings::SettingsToggleRow *>(QStringLiteral("loyaltySettings.on"));
        if (on) emit on->switched(true);
        if (auto *chips = shown->findChild<ChipRow *>(QStringLiteral("loyaltySettings.scheme"))) {
            if (chips->chip(scheme)) chips->chip(scheme)->click();
        }
    };
}

}  // namespace

void registerLoyaltyScreens(screens::Registry &registry) {
    registerLoyaltyPages();
    const auto screen = [](screens::Context &) -> QWidget * { return new LoyaltySettingsScreen; };
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.off"), .build = screen});
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.stamps"), .build = screen, .state = switchedOn(0)});
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.points"), .build = screen, .state = switchedOn(1)});
}

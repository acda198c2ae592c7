/*
 * Passes an address to the root navigator's go() or push(); without a navigator the call does
 * nothing.
 */
#include "features/settings/hub_navigation.h"

#include "core/router/navigator.h"

namespace features::settings {

void goTo(const QString &address) {
    if (Navigator *navigator = rootNavigator()) navigator->go(address);
}

void pushPage(const QString &address) {
    if (Navigator *navigator = rootNavigator()) navigator->push(address);
}

}  // namespace features::settings

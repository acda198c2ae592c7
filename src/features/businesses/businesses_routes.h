#pragma once

// Registers the first-run pages and My Restaurants with the router ("/permissions-onboarding",
// "/onboarding", "/my-restaurants"). Start-up calls it once.
void registerBusinessesScreens();

// The business switcher over the root navigator's page (the one the code entry opens over the
// dashboard); nothing without a navigator.
void openBusinessSwitcherOverRoot();

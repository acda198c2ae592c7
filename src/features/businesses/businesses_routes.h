#pragma once

// Registers the first-run pages and My Restaurants with the router ("/permissions-onboarding",
// "/onboarding", "/my-restaurants"), the businesses list with the business switch's reset, and
// the switcher the code entry opens over the dashboard. Start-up calls it once.
void registerBusinessesScreens();

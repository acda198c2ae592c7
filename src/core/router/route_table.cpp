#include "core/router/route_table.h"

const std::vector<RouteDef> &routeTable() {
    using T = RouteDef::Transition;
    static const std::vector<RouteDef> table = {
        {"/", "SplashScreen"},
        {"/login", "LoginScreen"},
        {"/windows-login", "WindowsLoginScreen"},
        {"/otp", "OtpScreen"},
        {"/permissions-onboarding", "PermissionOnboardingScreen"},
        {"/onboarding", "OnboardingScreen"},
        {"/my-restaurants", "MyBusinessesScreen"},
        {"/waiter/tables", "WaiterShell"},
        {"/waiter/order", "OrderTakingScreen"},
        {"/kitchen/orders", "KitchenOrdersScreen", T::none},
        {"/delivery", "DeliveryBoyShell", T::none},
        {"/waiter/order/success", "OrderSuccessScreen", T::none},
        {"/dashboard", "DashboardScreen", T::fade, true},
        {"/cashier", "CashierScreen", T::fade, true},
        {"/menu", "MenuScreen", T::fade, true},
        {"/reports", "ReportsScreen", T::fade, true},
        {"/settings", "SettingsScreen", T::fade, true},
    };
    return table;
}

const RouteDef *findRoute(const QString &path) {
    for (const RouteDef &route : routeTable())
        if (route.path == path) return &route;
    return nullptr;
}

const std::vector<ShellItem> &shellItems() {
    static const std::vector<ShellItem> items = {
        {"Dashboard", "/dashboard", "dashboard"}, {"Cashier", "/cashier", "pointOfSale"},
        {"Menu", "/menu", "restaurantMenu"},      {"Reports", "/reports", "barChart"},
        {"Settings", "/settings", "settings"},
    };
    return items;
}

/*
 * Holds the fixed lists that routing and the admin shell read: every route with its screen name,
 * transition and shell flag, and the items of the shell's navigation. Both lists are built on
 * first use and handed out by const reference, so callers share one copy that does not change.
 * findRoute searches the first list by whole path. The screen names are plain text here; the
 * functions that build the widgets are registered separately, under the same paths.
 */
#include "core/router/route_table.h"

// The table lives until the program ends, so references to it and pointers to its rows may be
// kept.
const std::vector<RouteDef> &routeTable() {
    using T = RouteDef::Transition;
    // A row that leaves out its last fields takes the defaults of RouteDef: the platform
    // transition, outside the shell. "/login" is such a row, while "/kitchen/orders" sets only the
    // transition. To set the shell flag a row must also spell out the transition, because the
    // fields are filled by position.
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
        // The settings pages open on top of the hub, inside the shell.
        {"/settings/day-close", "DayCloseScreen", T::platform, true},
        {"/settings/whatsapp-reports", "WhatsappReportSettingsScreen", T::platform, true},
        {"/settings/payments-bank", "PaymentsBankScreen", T::platform, true},
        {"/settings/payment-methods", "PaymentMethodsScreen", T::platform, true},
        {"/settings/tax", "TaxSettingsScreen", T::platform, true},
        {"/settings/kot", "KotSettingsScreen", T::platform, true},
        {"/settings/printer", "PrinterSettingsScreen", T::platform, true},
        {"/settings/counter-printers", "KotPrintersScreen", T::platform, true},
        {"/settings/bill", "BillSettingsScreen", T::platform, true},
        {"/settings/security", "SecuritySettingsScreen", T::platform, true},
        {"/settings/printer-store", "PrinterStoreScreen", T::platform, true},
        {"/settings/founder/demo-videos", "FounderDemoScreen", T::platform, true},
        {"/settings/founder/products", "FounderProductsScreen", T::platform, true},
        {"/settings/terms", "TermsScreen", T::platform, true},
        {"/settings/privacy", "PrivacyPolicyScreen", T::platform, true},
        {"/settings/help", "HelpSupportScreen", T::platform, true},
        {"/settings/staff", "StaffManagementScreen", T::platform, true},
        {"/settings/tables", "ManageTablesScreen", T::platform, true},
        {"/settings/parcel-qr", "ParcelQrScreen", T::platform, true},
        {"/settings/delivery-qr", "DeliveryQrScreen", T::platform, true},
        {"/settings/delivery", "DeliverySettingsScreen", T::platform, true},
        {"/settings/business-hours", "BusinessHoursScreen", T::platform, true},
        {"/settings/loyalty", "LoyaltySettingsScreen", T::platform, true},
        {"/settings/loyalty-members", "StampMembersScreen", T::platform, true},
        {"/settings/inventory", "InventoryScreen", T::platform, true},
        {"/settings/online-channels", "OnlineChannelsScreen", T::platform, true},
        // The back-office pages the dashboard's quick tiles open on top of it.
        {"/customer-report", "CustomerReportScreen", T::platform, true},
        {"/expenses", "ExpensesScreen", T::platform, true},
        {"/day-book", "DayBookScreen", T::platform, true},
        {"/credit-book", "CreditBookScreen", T::platform, true},
        {"/ai-assistant", "AiChatScreen", T::platform, true},
        {"/order-audit", "OrderAuditScreen", T::platform, true},
        {"/purchases", "PurchasesScreen", T::platform, true},
        {"/fund-transfer", "FundTransferScreen", T::platform, true},
        {"/attendance", "AttendanceSalaryScreen", T::platform, true},
    };
    return table;
}

// The match is exact, with no prefixes or patterns: "/settings/tax" finds its row, while
// "/settings/tax/" or "/settings/tax?x=1" gives null. Callers therefore pass the path without its
// query. If a path were listed twice, the first row would win.
const RouteDef *findRoute(const QString &path) {
    // The loop variable must stay a reference, since the address returned has to be that of the
    // row in the table and not of a copy that dies with the loop.
    for (const RouteDef &route : routeTable())
        if (route.path == path) return &route;
    return nullptr;
}

// Each path here is also a row of routeTable, and these five are the rows that fade. An item added
// here needs its route there as well, or findRoute returns null for it.
const std::vector<ShellItem> &shellItems() {
    // Each entry gives the label, the path and the glyph name, in that order. All three are
    // strings, so a swapped pair would still compile.
    static const std::vector<ShellItem> items = {
        {"Dashboard", "/dashboard", "dashboard"}, {"Cashier", "/cashier", "pointOfSale"},
        {"Menu", "/menu", "restaurantMenu"},      {"Reports", "/reports", "barChart"},
        {"Settings", "/settings", "settings"},
    };
    return items;
}

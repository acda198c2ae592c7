#pragma once

#include "features/settings/kitchen_settings_routes.h"
#include "features/settings/settings_routes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class RegionConfig;
struct AuthSession;
struct RestaurantSettings;

namespace features::settings {

// The hub's pages by route path (the pages built so far name their own); a page not built yet
// leads to the router's not-found page.
namespace hub_paths {
inline const QString dayClose = QStringLiteral("/settings/day-close");
inline const QString &whatsappReports = kWhatsappReportsPath;
inline const QString paymentsBank = QStringLiteral("/settings/payments-bank");
inline const QString &paymentMethods = kPaymentMethodsPath;
inline const QString &tax = kTaxSettingsPath;
inline const QString &kot = kKotSettingsPath;
inline const QString &printer = kPrinterPath;
inline const QString &bill = kBillSettingsPath;
inline const QString &security = kSecurityPath;
inline const QString printerStore = QStringLiteral("/settings/printer-store");
inline const QString founderDemoVideos = QStringLiteral("/settings/founder/demo-videos");
inline const QString founderProducts = QStringLiteral("/settings/founder/products");
inline const QString terms = QStringLiteral("/settings/terms");
inline const QString privacy = QStringLiteral("/settings/privacy");
inline const QString help = QStringLiteral("/settings/help");
inline const QString &staff = kStaffManagementPath;
inline const QString tables = QStringLiteral("/settings/tables");
inline const QString &parcelQr = kParcelQrPath;
inline const QString &deliveryQr = kDeliveryQrPath;
inline const QString &delivery = kDeliverySettingsPath;
inline const QString &businessHours = kBusinessHoursPath;
inline const QString loyalty = QStringLiteral("/settings/loyalty");
inline const QString loyaltyMembers = QStringLiteral("/settings/loyalty-members");
inline const QString inventory = QStringLiteral("/settings/inventory");
inline const QString businesses = QStringLiteral("/my-restaurants");
inline const QString onlineChannels = QStringLiteral("/settings/online-channels");
}  // namespace hub_paths

// Every page the hub can open (the router knows them as pages inside the shell).
const std::vector<QString> &hubPagePaths();

// One entry of the index: a row of a section or a large card.
struct HubRow {
    QString title;
    QString subtitle;  // cards only
    QString path;
    bool chipOn = false;  // the loyalty card's "ON"
};

struct HubSection {
    QString title;
    std::vector<HubRow> rows;
};

// What the index shows for this role and record: the sections (Configuration, Store, Founder,
// Legal) and the cards, each left out when its condition is false.
struct HubIndex {
    std::vector<HubSection> sections;
    std::vector<HubRow> cards;
};
HubIndex hubIndex(const std::optional<AuthSession> &session, const RestaurantSettings &settings, bool founderUnlocked);
// The index without the rows and cards whose page is not built (`built` answers by path), and
// without the sections left empty: a row never leads nowhere.
HubIndex builtPagesOnly(HubIndex index, const std::function<bool(const QString &path)> &built);

bool isAdmin(const std::optional<AuthSession> &session);

// The Online Channels subtitle from the delivery partners switched on.
QString onlineChannelsSummary(const RestaurantSettings &settings);

// A tap on the version line: the new count, the toast to show, and whether to claim now.
struct VersionTap {
    int taps = 0;
    QString message;
    bool claim = false;
};
VersionTap versionTap(int taps, bool founderUnlocked);

// The refusal of a tax number before saving, or none.
std::optional<QString> taxNumberError(const RegionConfig &region, const QString &taxNumber);

// The banner over the form while a titled region has no tax number (none when not shown).
struct TaxBanner {
    QString title;
    QString text;
};
std::optional<TaxBanner> taxBanner(const RegionConfig &region, const QString &taxNumber);

// The account card's two lines.
struct AccountLines {
    QString name;
    QString phone;
};
AccountLines accountLines(const std::optional<AuthSession> &session, const RegionConfig &region);

// The snack bar after the server answered a clear (none: the server was not reached).
QString clearedBillsMessage(std::optional<int64_t> removed);

// The deletion texts, with the support address.
QString deleteAccountText(const QString &supportAddress);
// The Logout question; it warns when writes of this device have not reached the cloud, since a
// signed-out device drops them.
QString logoutText(int unsentChanges);

// The app's version and the maker's addresses shown by the hub.
inline const QString kAppVersion = QStringLiteral("2.5.38");

}  // namespace features::settings

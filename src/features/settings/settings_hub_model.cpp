/*
 * Works out what the settings hub shows and says, as plain functions without widgets. hubIndex()
 * turns the session, the settings record and the founder flag into sections and cards, and
 * builtPagesOnly() can then cut that index down to the pages its caller reports as built. The
 * other functions turn their arguments into a check result or a message. No counts or flags are
 * kept between calls: versionTap() receives the tap count and hands back the next one, which the
 * caller has to store.
 */
#include "features/settings/settings_hub_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"
#include "models/auth_session.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"
#include "models/settings_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace features::settings {

namespace p = hub_paths;

// Holds each path hubIndex() can put in a row or card, including those shown only to admins or
// founders; a new row there needs its path here as well. The list is built on the first call and
// shared afterwards.
const std::vector<QString> &hubPagePaths() {
    static const std::vector<QString> paths = {
        p::dayClose,
        p::whatsappReports,
        p::paymentsBank,
        p::paymentMethods,
        p::tax,
        p::kot,
        p::printer,
        p::bill,
        p::security,
        p::printerStore,
        p::founderDemoVideos,
        p::founderProducts,
        p::terms,
        p::privacy,
        p::help,
        p::staff,
        p::tables,
        p::parcelQr,
        p::deliveryQr,
        p::delivery,
        p::businessHours,
        p::loyalty,
        p::loyaltyMembers,
        p::inventory,
        p::businesses,
        p::onlineChannels,
    };
    return paths;
}

// A missing session counts as not admin, and the role must match "admin" exactly, case included.
bool isAdmin(const std::optional<AuthSession> &session) {
    return session && session->role == QLatin1String("admin");
}

// Builds the index top to bottom, so the order of the calls is the order of the result. Entries
// whose condition is false are not added, rather than added as disabled.
HubIndex hubIndex(const std::optional<AuthSession> &session, const RestaurantSettings &settings, bool founderUnlocked) {
    const bool admin = isAdmin(session);
    HubIndex index;

    HubSection configuration{QStringLiteral("Configuration"), {}};
    auto addRow = [](HubSection &section, bool shown, const QString &title, const QString &path) {
        if (shown) section.rows.push_back(HubRow{title, {}, path});
    };
    addRow(configuration, true, QStringLiteral("Cash / Day Close"), p::dayClose);
    addRow(configuration, admin, QStringLiteral("WhatsApp Reports"), p::whatsappReports);
    addRow(configuration, admin, QStringLiteral("Payments & Bank"), p::paymentsBank);
    addRow(configuration, admin, QStringLiteral("Payment Methods"), p::paymentMethods);
    addRow(configuration, true, QStringLiteral("Tax Configuration"), p::tax);
    addRow(configuration, true, QStringLiteral("Kitchen KOT"), p::kot);
    addRow(configuration, true, QStringLiteral("Bluetooth Printer"), p::printer);
    addRow(configuration, true, QStringLiteral("Bill Settings"), p::bill);
    addRow(configuration, true, QStringLiteral("Security"), p::security);
    index.sections.push_back(std::move(configuration));

    index.sections.push_back(
        HubSection{QStringLiteral("Store"), {HubRow{QStringLiteral("Buy a Printer"), {}, p::printerStore}}});

    // Unlocking alone is not enough: a founder-unlocked hub opened by a non-admin has no Founder
    // section.
    if (founderUnlocked && admin) {
        index.sections.push_back(HubSection{QStringLiteral("Founder"),
                                            {HubRow{QStringLiteral("Demo Videos"), {}, p::founderDemoVideos},
                                             HubRow{QStringLiteral("Printer Store"), {}, p::founderProducts}}});
    }
    index.sections.push_back(HubSection{QStringLiteral("Legal"),
                                        {HubRow{QStringLiteral("Terms of Service"), {}, p::terms},
                                         HubRow{QStringLiteral("Privacy Policy"), {}, p::privacy},
                                         HubRow{QStringLiteral("Help & Support"), {}, p::help}}});

    // The scheme changes only the wording of the two loyalty cards; their paths are the same for
    // points and stamps.
    const bool points = isPointsScheme(settings);
    auto addCard = [&index](bool shown, const QString &title, const QString &subtitle, const QString &path,
                            bool chip = false) {
        if (shown) index.cards.push_back(HubRow{title, subtitle, path, chip});
    };
    addCard(admin, QStringLiteral("Manage Staff"), QStringLiteral("Add waiters with 4-digit PINs"), p::staff);
    addCard(true, QStringLiteral("Manage Tables"), QStringLiteral("Add tables, set seats + zone, print QR sticker"),
            p::tables);
    addCard(true, QStringLiteral("Parcel QR"), QStringLiteral("Takeaway QR — customer orders + pays at counter"),
            p::parcelQr);
    addCard(true, QStringLiteral("Delivery QR"),
            QStringLiteral("Home delivery — customer orders, shares location + live-tracks"), p::deliveryQr);
    addCard(true, QStringLiteral("Delivery Settings"),
            QStringLiteral("Restaurant location + km-based delivery charges"), p::delivery);
    addCard(true, QStringLiteral("Business Hours"),
            QStringLiteral("Weekly open/close times — shown to customers on the order link"), p::businessHours);
    // The last argument sets the chip, not the visibility: an admin gets this card with loyalty
    // off too, just without the chip.
    addCard(admin, points ? QStringLiteral("Points") : QStringLiteral("Stamp Card"),
            QStringLiteral("Buy N, get one free — counted on the customer's mobile, printed on every bill"), p::loyalty,
            loyaltyEnabled(settings));
    addCard(admin, points ? QStringLiteral("Points Members") : QStringLiteral("Stamp Card Members"),
            QStringLiteral("Who has joined, how many %1 they have, and message them on WhatsApp")
                .arg(points ? QStringLiteral("points") : QStringLiteral("stamps")),
            p::loyaltyMembers);
    addCard(true, QStringLiteral("Inventory"), QStringLiteral("Stock items, kitchen requests & usage"), p::inventory);
    addCard(admin, QStringLiteral("My Restaurants"), QStringLiteral("Add or switch between your restaurants"),
            p::businesses);
    bool anyPartner = false;
    for (const QString &channel : settings.enabledChannels)
        anyPartner = anyPartner || OrderChannel::isAggregator(channel);
    const bool uae = RegionConfig::fromCountry(settings.country).country == QLatin1String("AE");
    // In AE an admin has this card even with no partner on; elsewhere it appears only once an
    // enabled channel is an aggregator.
    addCard(admin && (uae || anyPartner), QStringLiteral("Online Channels"), onlineChannelsSummary(settings),
            p::onlineChannels);
    return index;
}

HubIndex builtPagesOnly(HubIndex index, const std::function<bool(const QString &path)> &built) {
    const auto notBuilt = [&built](const HubRow &row) { return !built(row.path); };
    // Rows go first, since a section can only be found empty after its unbuilt rows are gone.
    for (HubSection &section : index.sections) std::erase_if(section.rows, notBuilt);
    std::erase_if(index.sections, [](const HubSection &section) { return section.rows.empty(); });
    std::erase_if(index.cards, notBuilt);
    return index;
}

QString onlineChannelsSummary(const RestaurantSettings &settings) {
    QStringList labels;
    for (const QString &channel : settings.enabledChannels)
        if (OrderChannel::isAggregator(channel)) labels << OrderChannel::label(channel.trimmed());
    if (labels.isEmpty()) return QStringLiteral("None on — tap to choose your delivery partners");
    // Up to three names are listed in full. Four become the first two and "+2 more", so the number
    // left over is at least 2.
    if (labels.size() <= 3) return labels.join(QStringLiteral(", "));
    return QStringLiteral("%1 +%2 more").arg(labels.mid(0, 2).join(QStringLiteral(", "))).arg(labels.size() - 2);
}

// Five taps unlock. From 0 the counts run 1 (silent), 2 ("3 more taps"), 3 ("2 more taps"), 4 ("1
// more tap"), and the fifth returns claim with the count back at 0, so a later round starts
// afresh. Once unlocked, the count is returned unchanged and claim stays false.
VersionTap versionTap(int taps, bool founderUnlocked) {
    if (founderUnlocked)
        return VersionTap{taps, QStringLiteral("Founder tools already unlocked — see Demo Videos below."), false};
    const int count = taps + 1;
    if (count >= 5) return VersionTap{0, QStringLiteral("Unlocking founder tools…"), true};
    if (count < 2) return VersionTap{count, {}, false};
    const int left = 5 - count;
    return VersionTap{
        count, QStringLiteral("%1 more tap%2 to unlock founder tools").arg(left).arg(left == 1 ? "" : "s"), false};
}

std::optional<QString> taxNumberError(const RegionConfig &region, const QString &taxNumber) {
    static const QRegularExpression fifteenDigits(QStringLiteral("^\\d{15}$"));
    // Trimming comes before the match because $ also accepts a final newline, and so that a field
    // of blanks counts as empty.
    const QString trimmed = taxNumber.trimmed();
    // The 15-digit rule holds for AE only; other regions accept any text.
    if (region.country != QLatin1String("AE") || trimmed.isEmpty() || fifteenDigits.match(trimmed).hasMatch())
        return std::nullopt;
    return QStringLiteral("TRN must be exactly 15 digits (or leave it empty).");
}

std::optional<TaxBanner> taxBanner(const RegionConfig &region, const QString &taxNumber) {
    // A region without an invoice title gets no banner; blanks alone count as no number.
    if (region.invoiceTitle.isEmpty() || !taxNumber.trimmed().isEmpty()) return std::nullopt;
    // One arg() call fills both %1 in the text, as Qt replaces every occurrence of the lowest
    // marker.
    return TaxBanner{
        QStringLiteral("Your receipts are not titled \"%1\"").arg(region.invoiceTitle),
        QStringLiteral("Enter your %1 below. Until you do, every bill prints without the tax-invoice title and "
                       "without your %1.")
            .arg(region.taxIdLabel)};
}

AccountLines accountLines(const std::optional<AuthSession> &session, const RegionConfig &region) {
    if (!session) return AccountLines{QStringLiteral("User"), QStringLiteral("Not logged in")};
    // The plus is added here, before the region's dial code. Both values go into one arg() call,
    // so a "%" in one is not taken as a marker for the other.
    return AccountLines{session->name, QStringLiteral("+%1 %2").arg(region.dialCode, session->phone)};
}

QString clearedBillsMessage(std::optional<int64_t> removed) {
    // Tests for presence, not value: none means the server was not reached, while 0 is a real
    // answer and goes on to the next check.
    if (!removed)
        return QStringLiteral("Could not reach the server. Nothing was cleared — check your internet and try again.");
    if (*removed == 0) return QStringLiteral("No bills to clear.");
    return QStringLiteral("Cleared %1 bill%2, here and in the cloud.").arg(*removed).arg(*removed == 1 ? "" : "s");
}

QString logoutText(int unsentChanges) {
    QString text =
        QStringLiteral("Are you sure you want to logout? You will need to verify your phone number again to login.");
    // With 1 unsent change the sentence uses "has" and "it", with 3 "have" and "them"; at 0 the
    // question stands alone.
    if (unsentChanges > 0)
        text += QStringLiteral("\n\n%1 on this device %2 not reached the cloud yet — logging out now loses %3.")
                    .arg(fmt::counted(unsentChanges, QStringLiteral("change"), QStringLiteral("changes")),
                         unsentChanges == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                         unsentChanges == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    return text;
}

QString deleteAccountText(const QString &supportAddress) {
    return QStringLiteral(
               "This permanently deletes EVERYTHING, in the cloud and on every device:\n\n"
               "• Your account and phone login\n"
               "• Menu, categories, tables, settings\n"
               "• Complete bill history and all reports\n"
               "• Staff, their PINs and their ability to sign in\n"
               "• Shifts, day closes, expenses, purchases, credit book, loyalty\n"
               "• Every additional restaurant under this account\n"
               "• Your customer QR menu, which stops working immediately\n\n"
               "This CANNOT be undone and we cannot recover it for you. Export any reports you need first. You can "
               "also email %1 to request deletion instead.")
        .arg(supportAddress);
}

}  // namespace features::settings

/*
 * Checks the plain functions behind the settings hub: which sections, rows and cards a role,
 * country and founder flag lead to, the texts shown around them, and the shrinking of receipt
 * logos. The hub tests build a session and a settings record with the small helpers at the top,
 * pass them to hubIndex() and compare the flattened titles. No screen is shown, and state such as
 * the tap count is passed in and handed back by the functions. The logo test works on real PNG
 * data made in memory.
 */
#include "features/settings/settings_hub_model.h"
#include "features/settings/receipt_logo.h"

#include "core/region/region_config.h"
#include "models/auth_session.h"
#include "models/restaurant_settings.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

using namespace features::settings;

// The fixed name and phone number come back in the account lines test, so change them together
// with it.
AuthSession sessionOf(const QString &role) {
    AuthSession s;
    s.role = role;
    s.name = QStringLiteral("Asha");
    s.phone = QStringLiteral("9876543210");
    return s;
}

// Sets only what decides the hub rows by region; the other fields keep their defaults, and a test
// adds what it needs.
RestaurantSettings settingsIn(const QString &country, QStringList channels = {}) {
    RestaurantSettings s;
    s.country = country;
    s.enabledChannels = std::move(channels);
    return s;
}

// Flattens the index so that one comparison covers content, grouping and order. Section titles get
// brackets to tell them apart from rows, and the cards follow after the last section.
QStringList titlesOf(const HubIndex &index) {
    QStringList titles;
    for (const HubSection &section : index.sections) {
        titles << QStringLiteral("[%1]").arg(section.title);
        for (const HubRow &row : section.rows) titles << row.title;
    }
    for (const HubRow &card : index.cards) titles << card.title;
    return titles;
}

// Neither the country nor the founder flag may change this list: even AE, which gives an owner
// Online Channels, adds nothing for a cashier or a manager.
TEST(SettingsHubRows, StaffSeeOnlyTheRowsForEveryRole) {
    const QStringList expected = {"[Configuration]",   "Cash / Day Close", "Tax Configuration", "Kitchen KOT",
                                  "Bluetooth Printer", "Bill Settings",    "Security",          "[Store]",
                                  "Buy a Printer",     "[Legal]",          "Terms of Service",  "Privacy Policy",
                                  "Help & Support",    "Manage Tables",    "Parcel QR",         "Delivery QR",
                                  "Delivery Settings", "Business Hours",   "Inventory"};
    for (const QString &role : {QStringLiteral("cashier"), QStringLiteral("manager")}) {
        for (const QString &country : {QStringLiteral("IN"), QStringLiteral("AE")}) {
            // Even an unlocked founder claim shows nothing to staff.
            EXPECT_EQ(titlesOf(hubIndex(sessionOf(role), settingsIn(country), true)), expected)
                << role.toStdString() << country.toStdString();
        }
    }
    // With nobody signed in, the hub falls back to the same restricted list.
    EXPECT_EQ(titlesOf(hubIndex(std::nullopt, settingsIn("IN"), false)), expected);
}

// AE together with the founder flag gives the fullest list: the flag brings in the Founder
// section, and the region brings in Online Channels without any channel enabled.
TEST(SettingsHubRows, OwnerSeesEveryRowInOrder) {
    const QStringList expected = {
        "[Configuration]",   "Cash / Day Close",   "WhatsApp Reports",  "Payments & Bank",   "Payment Methods",
        "Tax Configuration", "Kitchen KOT",        "Bluetooth Printer", "Bill Settings",     "Security",
        "[Store]",           "Buy a Printer",      "[Founder]",         "Demo Videos",       "Printer Store",
        "[Legal]",           "Terms of Service",   "Privacy Policy",    "Help & Support",    "Manage Staff",
        "Manage Tables",     "Parcel QR",          "Delivery QR",       "Delivery Settings", "Business Hours",
        "Stamp Card",        "Stamp Card Members", "Inventory",         "My Restaurants",    "Online Channels"};
    EXPECT_EQ(titlesOf(hubIndex(sessionOf("admin"), settingsIn("AE"), true)), expected);
}

// In India the card needs at least one enabled channel that is a known delivery partner. "dineIn"
// and "takeaway" do not count, and in the last case "talabat" alone is enough.
TEST(SettingsHubRows, OnlineChannelsByRegionAndPartners) {
    struct Case {
        QString country;
        QStringList channels;
        bool shown;
    } cases[] = {
        {"AE", {}, true},
        {"IN", {}, false},
        {"IN", {"dineIn", "takeaway"}, false},
        {"IN", {"swiggy_not_a_partner", "talabat"}, true},
    };
    for (const Case &c : cases) {
        const QStringList titles = titlesOf(hubIndex(sessionOf("admin"), settingsIn(c.country, c.channels), false));
        EXPECT_EQ(titles.contains("Online Channels"), c.shown)
            << c.country.toStdString() << c.channels.join(',').toStdString();
        // Being the owner is not enough for the founder section; the flag has to be set as well.
        EXPECT_FALSE(titles.contains("[Founder]"));
    }
}

TEST(SettingsHubRows, LoyaltyCardsFollowTheScheme) {
    RestaurantSettings s = settingsIn("IN");
    s.loyaltyScheme = QStringLiteral("points");
    s.loyaltyPointsNeeded = 100;
    s.loyaltyMoneyPerPoint = 10;
    s.loyaltyRewardValue = 50;
    const HubIndex index = hubIndex(sessionOf("admin"), s, false);
    // Looks a card up by path because its title changes with the scheme. A missing card gives an
    // empty row, so the test fails on the title instead of crashing.
    auto card = [&](const QString &path) {
        for (const HubRow &row : index.cards)
            if (row.path == path) return row;
        return HubRow{};
    };
    EXPECT_EQ(card(hub_paths::loyalty).title, "Points");
    EXPECT_TRUE(card(hub_paths::loyalty).chipOn);
    EXPECT_EQ(card(hub_paths::loyaltyMembers).title, "Points Members");
    EXPECT_EQ(card(hub_paths::loyaltyMembers).subtitle,
              "Who has joined, how many points they have, and message them on WhatsApp");
}

TEST(SettingsHubRows, EveryRowLeadsToAKnownPage) {
    const std::vector<QString> &paths = hubPagePaths();
    // Owner, AE and founder flag together produce every title the other tests expect, so no row
    // escapes the check. When adding a row, add its path to hubPagePaths() too.
    const HubIndex index = hubIndex(sessionOf("admin"), settingsIn("AE"), true);
    for (const HubSection &section : index.sections)
        for (const HubRow &row : section.rows)
            EXPECT_NE(std::find(paths.begin(), paths.end(), row.path), paths.end()) << row.title.toStdString();
    for (const HubRow &row : index.cards)
        EXPECT_NE(std::find(paths.begin(), paths.end(), row.path), paths.end()) << row.title.toStdString();
}

TEST(SettingsHubRows, OnlyBuiltPagesShowAndEmptySectionsGo) {
    const HubIndex all = hubIndex(sessionOf("admin"), settingsIn("IN"), false);
    // One path belongs to a card and the other to a row, so both kinds are filtered. Store and
    // Legal lose all their rows, and a section without rows must not leave its heading behind.
    const HubIndex shown = builtPagesOnly(all, [](const QString &path) {
        return path == hub_paths::tables || path == hub_paths::dayClose;
    });
    ASSERT_EQ(shown.sections.size(), 1u);
    EXPECT_EQ(shown.sections[0].title, "Configuration");
    ASSERT_EQ(shown.sections[0].rows.size(), 1u);
    EXPECT_EQ(shown.sections[0].rows[0].path, hub_paths::dayClose);
    ASSERT_EQ(shown.cards.size(), 1u);
    EXPECT_EQ(shown.cards[0].title, "Manage Tables");
}

// Up to three partners are named in full. With five, the first two are named and the rest counted,
// hence "+3 more". Channels that are not partners are skipped before counting, so four entries
// including "dineIn" still give three names.
TEST(SettingsHubTexts, OnlineChannelsSummary) {
    struct Case {
        QStringList channels;
        QString summary;
    } cases[] = {
        {{}, "None on — tap to choose your delivery partners"},
        {{"dineIn", "takeaway"}, "None on — tap to choose your delivery partners"},
        {{"talabat"}, "Talabat"},
        {{"talabat", "dineIn", "deliveroo", "careem"}, "Talabat, Deliveroo, Careem"},
        {{"talabat", "deliveroo", "careem", "noon", "smiles"}, "Talabat, Deliveroo +3 more"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(onlineChannelsSummary(settingsIn("AE", c.channels)), c.summary) << c.channels.join(',').toStdString();
}

// The function keeps no state: each call returns the new count, which the loop feeds into the next
// one. The first tap is silent, taps two to four count down, and the fifth claims and resets the
// count, so the sixth is a silent first tap again and leaves it at 1.
TEST(SettingsHubTexts, VersionTapsCountToFiveAndStartAgain) {
    int taps = 0;
    const QString expected[] = {"",
                                "3 more taps to unlock founder tools",
                                "2 more taps to unlock founder tools",
                                "1 more tap to unlock founder tools",
                                "Unlocking founder tools…",
                                ""};
    for (int i = 0; i < 6; ++i) {
        const VersionTap tap = versionTap(taps, false);
        EXPECT_EQ(tap.message, expected[i]) << "tap " << i + 1;
        EXPECT_EQ(tap.claim, i == 4) << "tap " << i + 1;
        taps = tap.taps;
    }
    EXPECT_EQ(taps, 1);
    // Once unlocked, the count no longer matters and no second claim is made.
    const VersionTap unlocked = versionTap(3, true);
    EXPECT_EQ(unlocked.message, "Founder tools already unlocked — see Demo Videos below.");
    EXPECT_FALSE(unlocked.claim);
}

// In the UAE the number is trimmed and must then be empty or exactly 15 digits: 14 digits fail,
// and so do 14 digits plus a letter, although that makes 15 characters. For India no format is
// enforced here, so even "A" passes.
TEST(SettingsHubTexts, TaxNumberChecksAndBanner) {
    const RegionConfig &uae = RegionConfig::uae();
    const RegionConfig &india = RegionConfig::india();
    EXPECT_EQ(taxNumberError(uae, ""), std::nullopt);
    EXPECT_EQ(taxNumberError(uae, " 100123456700003 "), std::nullopt);
    EXPECT_EQ(taxNumberError(uae, "10012345670000"), "TRN must be exactly 15 digits (or leave it empty).");
    EXPECT_NE(taxNumberError(uae, "10012345670000A"), std::nullopt);
    EXPECT_EQ(taxNumberError(india, "33AABCT1234F1ZX"), std::nullopt);
    EXPECT_EQ(taxNumberError(india, "A"), std::nullopt);

    // Blanks alone count as no number, so the banner shows. It goes away once a number is entered,
    // and it does not appear for India.
    const std::optional<TaxBanner> banner = taxBanner(uae, "   ");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title, "Your receipts are not titled \"TAX INVOICE\"");
    EXPECT_EQ(banner->text,
              "Enter your TRN below. Until you do, every bill prints without the tax-invoice title and "
              "without your TRN.");
    EXPECT_FALSE(taxBanner(uae, "100123456700003"));
    EXPECT_FALSE(taxBanner(india, ""));
}

TEST(SettingsHubTexts, AccountLinesAndClearMessages) {
    const AccountLines owner = accountLines(sessionOf("admin"), RegionConfig::uae());
    EXPECT_EQ(owner.name, "Asha");
    // The dialling code comes from the region passed in, not from the phone number, so an
    // Indian-looking number still gets +971 here.
    EXPECT_EQ(owner.phone, "+971 9876543210");
    const AccountLines nobody = accountLines(std::nullopt, RegionConfig::india());
    EXPECT_EQ(nobody.name, "User");
    EXPECT_EQ(nobody.phone, "Not logged in");

    // No value means the server gave no answer, which must not read like a count of zero, where
    // there was simply nothing to clear.
    EXPECT_EQ(clearedBillsMessage(std::nullopt),
              "Could not reach the server. Nothing was cleared — check your internet and try again.");
    EXPECT_EQ(clearedBillsMessage(0), "No bills to clear.");
    EXPECT_EQ(clearedBillsMessage(1), "Cleared 1 bill, here and in the cloud.");
    EXPECT_EQ(clearedBillsMessage(250), "Cleared 250 bills, here and in the cloud.");

    // The warning about lost changes is added only when some are pending. Noun, verb and pronoun
    // all follow the count: "changes have ... loses them" against "change has ... loses it".
    EXPECT_FALSE(logoutText(0).contains("cloud"));
    EXPECT_TRUE(logoutText(3).endsWith(
        "\n\n3 changes on this device have not reached the cloud yet — logging out now loses them."));
    EXPECT_TRUE(logoutText(1).endsWith("\n\n1 change on this device has not reached the cloud yet — logging out now "
                                       "loses it."));
}

// Encodes a real PNG in memory so that shrinkLogo() has a picture to decode. The buffer writes
// straight into bytes, which is declared first and so outlives it.
QByteArray pngOf(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The longer side is brought down to 512 and the other follows in proportion: 1024 x 2048 is
// divided by four and gives 256 x 512. A side of exactly 512 is still allowed, and no value means
// the picture is used as it is.
TEST(ReceiptLogo, ShrinksOnlyPicturesWithASideAbove512) {
    struct Case {
        QSize from;
        std::optional<QSize> to;
    } cases[] = {
        {{400, 300}, std::nullopt},      {{512, 512}, std::nullopt},      {{1024, 2048}, QSize(256, 512)},
        {{2048, 1024}, QSize(512, 256)}, {{1000, 1000}, QSize(512, 512)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shrunkLogoSize(c.from), c.to) << c.from.width() << "x" << c.from.height();
        const std::optional<QByteArray> png = shrinkLogo(pngOf(c.from));
        // Both functions must agree on whether to shrink. Stopping here also protects the later
        // use of c.to, which is empty for small pictures.
        ASSERT_EQ(png.has_value(), c.to.has_value());
        if (!png) continue;
        QBuffer buffer;
        buffer.setData(*png);
        // The size is read back from the encoded bytes, which shows that the result is a valid PNG
        // and not just a correct calculation.
        QImageReader reader(&buffer, "png");
        EXPECT_EQ(reader.size(), *c.to);
    }
    // Bytes that are no picture give the same empty result as a picture that is small enough, so a
    // caller cannot tell the two apart from this value.
    EXPECT_EQ(shrinkLogo(QByteArray(300'000, 'x')), std::nullopt);
}

}  // namespace

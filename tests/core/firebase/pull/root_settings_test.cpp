// The settings record rebuilt from a root document, key by key.
#include "core/firebase/pull/root_settings.h"

#include "models/map_read.h"

#include <gtest/gtest.h>

using firebase::pull::SecurityRead;
using firebase::pull::settingsFromRoot;
using firebase::pull::SettingsPull;
using firebase::pull::voidPinHashFrom;

namespace {

const QString kRoot = QStringLiteral("restaurants/u1");

// The tax rate, table count and country differ from the fixed defaults checked below (18 against
// 5, 30 against 12, AE against IN), so a device value that slips in where the default belongs
// shows up as a mismatch.
RestaurantSettings device() {
    return RestaurantSettings{
        .gstPercentage = 18,
        .numberOfTables = 30,
        .printerAddress = QStringLiteral("AA:BB"),
        .paperWidth = 58,
        .upiId = QStringLiteral("till@upi"),
        .country = QStringLiteral("AE"),
        .loyaltyHeadStart = 5,
        .kotBeep = true,
        .ownerWhatsapp = QStringLiteral("971500000000"),
        .waTillAutoOpen = false,
    };
}

// Three cases separate the kind of pull from the fallback record. A full restore ignores the
// fallback's ownerWhatsapp and waTillAutoOpen and gives empty and true, a sync back keeps them,
// and both kinds take upiId and country from a fallback when there is one.
TEST(RootSettings, MissingKeysFallBackAsEachPullAllows) {
    const RestaurantSettings mine = device();
    struct Case {
        SettingsPull pull;
        const RestaurantSettings *fallback;
        QString ownerWhatsapp;
        bool waTillAutoOpen;
        QString upiId;
        QString country;
    };
    const Case cases[] = {
        {SettingsPull::FullRestore, &mine, "", true, "till@upi", "AE"},
        {SettingsPull::SyncBack, &mine, "971500000000", false, "till@upi", "AE"},
        {SettingsPull::FullRestore, nullptr, "", true, "", "IN"},
    };
    for (const Case &c : cases) {
        // The root says 80 for paperWidth while the last argument says 58. That argument stays
        // &mine even when the fallback is null, which is why the printer fields still come from
        // the device in the third case.
        const RestaurantSettings s =
            settingsFromRoot({{"restaurantName", "Spice"}, {"paperWidth", 80}}, kRoot, c.pull, c.fallback, &mine);
        EXPECT_EQ(s.ownerWhatsapp, c.ownerWhatsapp);
        EXPECT_EQ(s.waTillAutoOpen, c.waTillAutoOpen);
        EXPECT_EQ(s.upiId, c.upiId);
        EXPECT_EQ(s.country, c.country);
        // Never the device's: the fixed defaults.
        EXPECT_EQ(s.gstPercentage, 5);
        EXPECT_EQ(s.numberOfTables, 12);
        // Always the device's, whatever the cloud says.
        EXPECT_EQ(s.paperWidth, 58);
        EXPECT_EQ(s.printerAddress, QString("AA:BB"));
        EXPECT_TRUE(s.kotBeep);
    }
}

// Loyalty numbers lose their fraction toward zero, so 7.9 gives 7 and -2.5 gives -2, not -3.
// Business hours turn list entries of other types into text.
TEST(RootSettings, ValuesAreReadWithTheirLooseAndStrictRules) {
    const QVariantMap root{
        {"restaurantName", "Spice"},
        {"loyaltyStampsNeeded", 7.9},
        {"loyaltyExpiryDays", -2.5},
        {"businessHours", QVariantList{"closed", 9, true}},
        {"logoUrl", QVariant::fromValue(nullptr)},
        {"kitchenDisplayEnabledAt", "not a date"},
    };
    const RestaurantSettings carried{.logoUrl = QStringLiteral("https://logo"),
                                     .kitchenDisplayEnabledAt = DateTime::local(2024, 3, 5, 9)};
    const RestaurantSettings s = settingsFromRoot(root, kRoot, SettingsPull::FullRestore, &carried, nullptr);
    EXPECT_EQ(s.loyaltyStampsNeeded, 7);
    EXPECT_EQ(s.loyaltyExpiryDays, -2);
    EXPECT_EQ(s.businessHours, (QStringList{"closed", "9", "true"}));
    // A null or an unreadable date counts as missing.
    EXPECT_EQ(s.logoUrl, QString("https://logo"));
    EXPECT_EQ(s.kitchenDisplayEnabledAt, carried.kitchenDisplayEnabledAt);

    // These keys are strict and throw instead of falling back: a table count with a fraction, a
    // number among the channels, a percentage given as text. Each map holds one bad key, so
    // nothing else can cause the error.
    for (const QVariantMap &bad :
         {QVariantMap{{"numberOfTables", 12.5}}, QVariantMap{{"enabledChannels", QVariantList{1}}},
          QVariantMap{{"gstPercentage", "5"}}}) {
        EXPECT_THROW(settingsFromRoot(bad, kRoot, SettingsPull::SyncBack, nullptr, nullptr), MapReadError);
    }
}

TEST(RootSettings, VoidPinHashBySecurityOutcome) {
    const RestaurantSettings carried{.voidPinHash = QStringLiteral("carried")};
    const QVariantMap withRootHash{{"voidPinHash", "root"}};
    struct Case {
        SecurityRead security;
        QVariantMap root;
        const RestaurantSettings *fallback;
        // An empty string means there is no hash, while nullopt means none could be determined:
        // the last case has a failed read, no root hash and no fallback.
        std::optional<QString> want;
    };
    // A found security document decides even when it lacks the hash, so the root's is not used
    // then. A missing one leaves the choice to the root alone; only a failed read may reach the
    // carried hash.
    const Case cases[] = {
        {{SecurityRead::Outcome::Found, {{"voidPinHash", "secure"}}}, withRootHash, &carried, "secure"},
        {{SecurityRead::Outcome::Found, {}}, withRootHash, &carried, ""},
        {{SecurityRead::Outcome::Missing, {}}, withRootHash, &carried, "root"},
        {{SecurityRead::Outcome::Missing, {}}, {}, &carried, ""},
        {{SecurityRead::Outcome::Failed, {}}, withRootHash, &carried, "root"},
        {{SecurityRead::Outcome::Failed, {}}, {}, &carried, "carried"},
        {{SecurityRead::Outcome::Failed, {}}, {}, nullptr, std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(voidPinHashFrom(c.root, kRoot, c.security, c.fallback), c.want);
}

}  // namespace

/*
 * Covers the page where the owner's report number is set: the rules for accepting and prefilling a
 * number, then the screen with its save button, test button and switches. The screen tests run
 * with a signed-in owner and replace the external link opener, so a test message ends up as a
 * recorded link. The number reaches the record only through save, while the switches store at
 * once.
 */
#include "core/region/region_config.h"
#include "core/router/route_session.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/whatsapp_reports_model.h"
#include "features/settings/whatsapp_reports_screen.h"
#include "page_fixture.h"
#include "platform/external_links.h"

#include <QUrl>

namespace {

using namespace features::settings;

TEST(WhatsappReportsModel, SaveAcceptsUsableOrEmptyNumbers) {
    struct Case {
        const char *typed;
        const RegionConfig &region;
        bool stored;
    } cases[] = {
        {"9876543210", RegionConfig::india(), true}, {"09876543210", RegionConfig::india(), true},
        {"98765", RegionConfig::india(), false},     {"", RegionConfig::india(), true},
        {"501234567", RegionConfig::uae(), true},    {"+971 50 123 4567", RegionConfig::uae(), true},
        {"50123", RegionConfig::uae(), false},
    };
    // No refusal means the number may be stored. The empty text is accepted too, since saving it
    // clears the number.
    for (const Case &c : cases) EXPECT_EQ(!whatsappNumberRefusal(c.typed, c.region), c.stored) << c.typed;
    EXPECT_EQ(whatsappNumberRefusal("123", RegionConfig::india()),
              "Not enough digits for a WhatsApp number — include the country code or the full local number");
}

TEST(WhatsappReportsModel, PrefillIsTheOwnersPhoneWhenNothingIsStored) {
    AuthSession owner;
    owner.phone = "9876543210";
    AuthSession cashier = owner;
    cashier.role = "cashier";
    EXPECT_EQ(whatsappNumberPrefill("", owner, RegionConfig::india()), "919876543210");
    // The region only puts its dial code in front: 971 + 9876543210, with the ten digits kept as
    // they are.
    EXPECT_EQ(whatsappNumberPrefill("", owner, RegionConfig::uae()), "9719876543210");
    // A stored text wins over the session's phone and is shown unchanged, even when it is as short
    // as this one.
    EXPECT_EQ(whatsappNumberPrefill("+91 98", owner, RegionConfig::india()), "+91 98");
    // The cashier session has the same phone, so the role alone makes the prefill empty.
    EXPECT_EQ(whatsappNumberPrefill("", cashier, RegionConfig::india()), "");
    EXPECT_EQ(whatsappNumberPrefill("", std::nullopt, RegionConfig::india()), "");
}

class WhatsappScreenTest : public settings_test::PageFixture {
protected:
    void TearDown() override {
        // The opener captures this fixture, so it is removed before the fixture goes away.
        platform::setExternalLinkOpener({});
        PageFixture::TearDown();
    }
    void open(RestaurantSettings record) {
        AuthSession owner;
        owner.phone = "9876543210";
        // The overridden session supplies the phone that the page uses for its prefill.
        start(std::move(record), {routeSessionProvider.overrideWithValue(std::optional<AuthSession>(owner))});
        platform::setExternalLinkOpener([this](const QString &link) {
            links_ << link;
            return true;
        });
        show(new WhatsappReportSettingsScreen(*container_));
    }
    AppTextField *number() { return find<AppTextField>("whatsappReports.number"); }
    QStringList links_;
};

TEST_F(WhatsappScreenTest, PrefillIsStoredOnlyBySaveAndAsTyped) {
    open(RestaurantSettings{.restaurantName = "Spice"});
    EXPECT_EQ(number()->text(), "919876543210");
    EXPECT_EQ(stored()->ownerWhatsapp, "");
    number()->setText("98765");
    click("whatsappReports.save");
    EXPECT_EQ(stored()->ownerWhatsapp, "");
    EXPECT_TRUE(snackText().startsWith("Not enough digits"));
    // Cleared so that the next check cannot match the earlier message.
    snacks().clear();
    number()->setText(" 09876543210 ");
    click("whatsappReports.save");
    // Only the outer spaces are dropped: the leading zero stays and no dial code is added to the
    // record.
    EXPECT_EQ(stored()->ownerWhatsapp, "09876543210");
    EXPECT_EQ(snackText(), "Owner number saved");
    snacks().clear();
    number()->setText("");
    click("whatsappReports.save");
    EXPECT_EQ(stored()->ownerWhatsapp, "");
    EXPECT_EQ(snackText(), "Number cleared");
}

TEST_F(WhatsappScreenTest, SendTestOpensTheChatWithTheTestMessage) {
    open(RestaurantSettings{.restaurantName = "Spice", .country = "AE"});
    number()->setText("123");
    click("whatsappReports.test");
    EXPECT_EQ(snackText(), "Enter a valid number first");
    EXPECT_TRUE(links_.isEmpty());
    number()->setText("+971 50 123 4567");
    click("whatsappReports.test");
    ASSERT_EQ(links_.size(), 1);
    // The link takes the number from the field, not from the record, with the plus and the spaces
    // removed.
    EXPECT_TRUE(links_[0].contains("/971501234567?text=")) << links_[0].toStdString();
    // The text is percent-encoded in the link, so it is decoded before the comparison.
    EXPECT_EQ(QUrl::fromPercentEncoding(links_[0].section("?text=", 1).toUtf8()),
              "✅ Spice — Zerbano POS test. Close reports will arrive on this number.");
    EXPECT_EQ(stored()->ownerWhatsapp, "");
}

TEST_F(WhatsappScreenTest, SwitchesStoreAtOnce) {
    open(RestaurantSettings{.restaurantName = "Spice"});
    click("whatsappReports.shiftClose.switch");
    click("whatsappReports.dayClose.switch");
    click("whatsappReports.tillAutoOpen.switch");
    EXPECT_TRUE(stored()->waShiftCloseReport);
    EXPECT_TRUE(stored()->waDayCloseReport);
    // One click turns this one off because it starts on, unlike the two report switches.
    EXPECT_FALSE(stored()->waTillAutoOpen);
}

}  // namespace

/*
 * Checks the delivery charge settings, from the number and text helpers up to the screen. The
 * helper tests cover how rates are shown, parsed and turned into example prices. The screen tests
 * open the page over a scripted position lookup, act on named widgets and read the stored record.
 * Charges wait for the save button, whereas the switches and a detected position are stored
 * straight away.
 */
#include "core/region/region_config.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/delivery_position.h"
#include "features/settings/delivery_settings_model.h"
#include "features/settings/delivery_settings_screen.h"
#include "page_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

using namespace features::settings;

TEST(DeliverySettingsModel, FieldsReadAndShowRates) {
    EXPECT_EQ(deliveryFieldText(40.0), "40");
    EXPECT_EQ(deliveryFieldText(2.5), "2.5");
    EXPECT_EQ(deliveryFieldText(0), "");
    // Text that is not a number reads as 0 and not as an error. As 0 is shown as an empty field,
    // blank and zero mean the same in both directions.
    for (const char *zero : {"", ".", "1.2.3", "  "}) EXPECT_EQ(deliveryFieldNumber(zero), 0) << zero;
    EXPECT_EQ(deliveryFieldNumber(" 12.5 "), 12.5);
}

TEST(DeliverySettingsModel, ExampleFollowsTheRule) {
    const RegionConfig &in = RegionConfig::india();
    // A free radius alone gives no example; without a base or a per-kilometre rate there is no
    // price to show.
    EXPECT_TRUE(deliveryExampleRows(in, 0, 0, 5).isEmpty());
    // The base is charged throughout and the rate applies beyond the free radius: 2 km lies within
    // 3 km and costs 30, 5 km costs 30 + 2 × 10 = 50, and 10 km costs 30 + 7 × 10 = 100.
    EXPECT_EQ(deliveryExampleRows(in, 30, 10, 3), QStringList({"2 km  →  ₹30", "5 km  →  ₹50", "10 km  →  ₹100"}));
    EXPECT_EQ(deliveryExampleRows(in, 0, 10, 12), QStringList({"2 km  →  ₹0", "5 km  →  ₹0", "10 km  →  ₹0"}));
    EXPECT_EQ(deliveryExampleRows(RegionConfig::uae(), 5, 0, 0).first(), "2 km  →  " + RegionConfig::uae().money(5));
    RestaurantSettings s;
    EXPECT_FALSE(restaurantPositionText(s));
    s.restaurantLat = 12.9715987;
    s.restaurantLng = 77.594566;
    // Five decimals, rounded and not cut: 77.594566 becomes 77.59457, and 12.9715987 keeps its
    // closing zero as 12.97160.
    EXPECT_EQ(restaurantPositionText(s), "12.97160, 77.59457");
}

class DeliveryScreenTest : public settings_test::PageFixture {
protected:
    // The lookup reads hold_ and position_ when it runs, so a test may set them after opening the
    // page, as long as it does so before the click.
    void open(RestaurantSettings record) {
        start(
            std::move(record),
            {devicePositionProvider.overrideWithValue(PositionLookup([this]() -> QCoro::Task<std::optional<Position>> {
                // Parks the lookup until the test releases the gate, which leaves room to act
                // while the request is pending. The position is read after the wait.
                if (hold_) co_await gate_.wait();
                co_return position_;
            }))});
        page_ = show(new DeliverySettingsScreen(*container_));
    }
    AppTextField *field(const char *key) { return find<AppTextField>(QStringLiteral("deliverySettings.") + key); }
    // The widget must exist, since the result of find() is dereferenced unchecked.
    bool visible(const char *name) { return find(name)->isVisible(); }

    std::optional<Position> position_;
    bool hold_ = false;
    testing_support::Gate gate_;
    DeliverySettingsScreen *page_ = nullptr;
};

// The example follows the text being typed, before anything is saved. Base 0 with an empty rate
// hides it, and filling both in brings it back. The flat charge "1.2.3" is not refused on save but
// stored as 0.
TEST_F(DeliveryScreenTest, FieldsFilledOnceExampleFollowsAndSaveStoresZeroForNonsense) {
    open(RestaurantSettings{.restaurantName = "Spice", .deliveryBaseCharge = 40, .deliveryPerKm = 2.5});
    EXPECT_EQ(field("base")->text(), "40");
    EXPECT_EQ(field("perKm")->text(), "2.5");
    EXPECT_EQ(field("freeRadius")->text(), "");
    EXPECT_TRUE(visible("deliverySettings.example"));
    field("base")->setText("0");
    field("perKm")->setText("");
    EXPECT_FALSE(visible("deliverySettings.example"));
    field("base")->setText("30");
    field("perKm")->setText("10");
    field("freeRadius")->setText("3");
    field("flat")->setText("1.2.3");
    EXPECT_EQ(find<QLabel>("deliverySettings.exampleRows")->text(), "2 km  →  ₹30\n5 km  →  ₹50\n10 km  →  ₹100");
    click("deliverySettings.save");
    EXPECT_EQ(stored()->deliveryBaseCharge, 30);
    EXPECT_EQ(stored()->deliveryPerKm, 10);
    EXPECT_EQ(stored()->deliveryFreeRadiusKm, 3);
    EXPECT_EQ(stored()->deliveryFlatCharge, 0);
    EXPECT_EQ(snackText(), "Delivery charges saved");
}

// position_ starts empty, so the first click plays a failed lookup: a message appears and the
// record stays without a position. The second click finds one, which also changes the button text
// and hides the warning.
TEST_F(DeliveryScreenTest, DetectedPositionIsStoredAndShown) {
    open(RestaurantSettings{.restaurantName = "Spice"});
    EXPECT_EQ(find<QPushButton>("deliverySettings.locate")->text(), "Detect my location");
    EXPECT_TRUE(visible("deliverySettings.warning"));
    click("deliverySettings.locate");
    EXPECT_EQ(snackText(), "Could not get location. Enable GPS + grant location permission.");
    EXPECT_FALSE(stored()->restaurantLat);

    // Removes the failure message so that the later check cannot meet it in place of the new one.
    snacks().clear();
    position_ = Position{25.2048, 55.2708};
    click("deliverySettings.locate");
    EXPECT_EQ(stored()->restaurantLat, 25.2048);
    EXPECT_EQ(find<QLabel>("deliverySettings.position")->text(), "25.20480, 55.27080");
    EXPECT_EQ(find<QPushButton>("deliverySettings.locate")->text(), "Update location");
    EXPECT_FALSE(visible("deliverySettings.warning"));
    EXPECT_EQ(snackText(), "Restaurant location saved");
}

// The order matters: the lookup is held, the page is deleted while it waits, and only then does
// the answer arrive. The position itself is valid, so its absence from both the record and the
// live settings comes from the page being gone. page_ dangles from the delete onwards.
TEST_F(DeliveryScreenTest, AClosedPageStoresNoPosition) {
    open(RestaurantSettings{.restaurantName = "Spice"});
    position_ = Position{1, 2};
    hold_ = true;
    click("deliverySettings.locate");
    delete page_;
    gate_.release();
    settle();
    EXPECT_FALSE(stored()->restaurantLat);
    EXPECT_FALSE(settings()->restaurantLat);
}

// One click each, with no save and no message. Ending at false also shows that the three settings
// start switched on in a new record.
TEST_F(DeliveryScreenTest, SwitchesStoreAtOnce) {
    open(RestaurantSettings{.restaurantName = "Spice"});
    click("deliverySettings.online.switch");
    click("deliverySettings.otp.switch");
    click("deliverySettings.gps.switch");
    EXPECT_FALSE(stored()->onlineOrderingEnabled);
    EXPECT_FALSE(stored()->deliveryOtpRequired);
    EXPECT_FALSE(stored()->deliveryUseGps);
    EXPECT_EQ(snackText(), "");
}

}  // namespace

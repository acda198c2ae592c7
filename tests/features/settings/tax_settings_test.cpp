/*
 * Checks the tax rate page at two levels: first the free functions that format, validate and split
 * a typed percentage, then the screen, driven through its field, save button and switch. Each
 * screen test seeds a restaurant record before the page is built, acts on widgets found by object
 * name and compares the stored record with what the page shows.
 */
#include "core/region/region_config.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/tax_settings_model.h"
#include "features/settings/tax_settings_screen.h"
#include "page_fixture.h"

#include <QLabel>

namespace {

using namespace features::settings;

TEST(TaxSettingsModel, RateFieldValidatorAndLine) {
    EXPECT_EQ(taxPercentFieldText(5), "5.0");
    EXPECT_EQ(taxPercentFieldText(12.5), "12.5");
    EXPECT_EQ(taxPercentFieldText(0), "0.0");
    // Both ends of the range, 0 and 28, pass, and " 18 " shows that surrounding spaces are
    // ignored.
    for (const char *good : {"0", "28", "5", "12.5", " 18 "}) EXPECT_FALSE(taxPercentError(good)) << good;
    for (const char *bad : {"28.5", "-1", "five", "", "."})
        EXPECT_EQ(taxPercentError(bad), "Enter a value between 0 and 28") << bad;

    const RegionConfig &in = RegionConfig::india();
    EXPECT_EQ(taxSplitLine(in, "18"), "CGST: 9.0% + SGST: 9.0%");
    EXPECT_EQ(taxSplitLine(in, "12"), "CGST: 6.0% + SGST: 6.0%");
    // An empty field still yields a line, the split of a 5% rate: 2.5 + 2.5.
    EXPECT_EQ(taxSplitLine(in, ""), "CGST: 2.5% + SGST: 2.5%");
    EXPECT_EQ(taxSplitLine(RegionConfig::uae(), "5"), "VAT 5.0% — single line on bills");
}

class TaxScreenTest : public settings_test::PageFixture {
protected:
    AppTextField *percent() { return find<AppTextField>("taxSettings.percent"); }
    QString split() { return find<QLabel>("taxSettings.split")->text(); }
};

TEST_F(TaxScreenTest, IndiaFollowsTheTypingAndSavesOnlyAValidRate) {
    start(RestaurantSettings{.restaurantName = "Spice", .gstPercentage = 5});
    show(new TaxSettingsScreen(*container_));
    EXPECT_EQ(percent()->text(), "5.0");
    EXPECT_FALSE(find("taxSettings.vatInclusive")->isVisible());
    percent()->setText("18");
    EXPECT_EQ(split(), "CGST: 9.0% + SGST: 9.0%");
    // Nothing is stored while typing.
    EXPECT_EQ(stored()->gstPercentage, 5);

    // 30 is over the limit of 28, so the save leaves 5 in the record and raises no snack.
    percent()->setText("30");
    click("taxSettings.save");
    EXPECT_EQ(stored()->gstPercentage, 5);
    EXPECT_EQ(snackText(), "");

    percent()->setText("28");
    click("taxSettings.save");
    EXPECT_EQ(stored()->gstPercentage, 28);
    EXPECT_EQ(snackText(), "Saved");
}

TEST_F(TaxScreenTest, EmiratesSwitchStoresAtOnceWhateverTheField) {
    start(RestaurantSettings{.restaurantName = "Spice", .gstPercentage = 5, .country = "AE"});
    show(new TaxSettingsScreen(*container_));
    EXPECT_EQ(split(), "VAT 5.0% — single line on bills");
    ASSERT_TRUE(find("taxSettings.vatInclusive")->isVisible());
    // Text that is no number neither blocks the switch nor reaches the stored rate.
    percent()->setText("abc");
    click("taxSettings.vatInclusive.switch");
    EXPECT_TRUE(stored()->vatInclusive);
    EXPECT_EQ(stored()->gstPercentage, 5);
}

}  // namespace

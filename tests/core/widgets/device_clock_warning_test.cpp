/*
 * Checks when the clock warning shows, by storing a country in the settings box and then showing
 * the widget on a machine at +05:30. The widget reads the stored settings when shown or refreshed,
 * so a record has to be in the box before either call.
 */
#include "core/widgets/device_clock_warning.h"

#include "core/database/database_service.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// The tests run at +05:30 (Asia/Kolkata).
class DeviceClockWarningTest : public ::testing::Test {
protected:
    static void storeCountry(const QString &country) {
        runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"),
                                                   RestaurantSettings{.restaurantName = "Spice", .country = country}));
    }
    // isHidden() asks whether the row itself was hidden, whatever its parents do. The row must
    // exist even when nothing is shown, as the result of findChild is used unchecked.
    static bool rowShown(const DeviceClockWarning &w) {
        return !w.findChild<QFrame *>("deviceClockWarning")->isHidden();
    }
    static QString text(const DeviceClockWarning &w) { return w.findChild<QLabel *>("deviceClockWarningText")->text(); }

    testing_support::LocalBoxes boxes_;
};

TEST_F(DeviceClockWarningTest, ShopInTheUaeWarnsWithBothOffsets) {
    // The 90 minutes between the offsets matter near midnight: 22:45 at +04:00 is already 00:15 of
    // the next day on this device.
    storeCountry("AE");
    DeviceClockWarning warning;
    warning.show();
    EXPECT_TRUE(rowShown(warning));
    EXPECT_EQ(text(warning),
              "This device's clock is set to +05:30, but the shop is on +04:00. Sales rung late in the evening can "
              "land on the wrong day. Fix the date & time settings on this device.");
    EXPECT_GT(warning.height(), 0);
}

TEST_F(DeviceClockWarningTest, ShopInIndiaShowsNothingOfNoSize) {
    for (const QString &country : {QString("IN"), QString("ae"), QString()}) {
        SCOPED_TRACE(country.toStdString());
        storeCountry(country);
        DeviceClockWarning warning;
        warning.show();
        EXPECT_FALSE(rowShown(warning));
        EXPECT_EQ(warning.size(), QSize(0, 0));
    }
}

TEST_F(DeviceClockWarningTest, AsksTheStoredSettingsAgainOnEveryRefresh) {
    storeCountry("IN");
    DeviceClockWarning warning;
    warning.show();
    EXPECT_FALSE(rowShown(warning));
    // The widget is already on show when the record changes; refresh() here, and hiding and
    // showing below, make it read the box again.
    storeCountry("AE");
    warning.refresh();
    EXPECT_TRUE(rowShown(warning));
    storeCountry("IN");
    warning.hide();
    warning.show();
    EXPECT_FALSE(rowShown(warning));
}

TEST_F(DeviceClockWarningTest, UnreadableSettingsCountAsIndia) {
    DatabaseService::shutdown();
    DeviceClockWarning warning;
    warning.show();
    EXPECT_FALSE(rowShown(warning));
}

}  // namespace

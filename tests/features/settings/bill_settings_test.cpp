/*
 * Tests the bill settings from the plain rules up to the screen. The model tests call the prefix
 * filter, the bill number format and the choice of counter card directly. The screen tests go
 * through begin, which starts the page fixture with a settings record, a role and quiet counter
 * services, then shows the screen. From there they type and click by object name and compare what
 * the screen shows with what stored() holds, while arrives() plays a change made on another
 * device.
 */
#include "core/router/route_session.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/bill_settings_model.h"
#include "features/settings/bill_settings_screen.h"
#include "features/settings/counter_services.h"
#include "page_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace features::settings;

// Digits, punctuation, spaces and non-ASCII letters are dropped, and the rest is cut to five:
// "ZRBXYQ" loses its Q and "é Ab" keeps "Ab". The case of the letters is left alone here; capitals
// appear only once the screen has saved.
TEST(BillSettingsModel, PrefixKeepsFiveAsciiLetters) {
    struct Case {
        const char *typed, *kept;
    } cases[] = {{"ab1-c", "abc"}, {"ZRBXYQ", "ZRBXY"}, {"", ""}, {"é Ab", "Ab"}, {"12 34", ""}};
    for (const Case &c : cases) EXPECT_EQ(filterBillPrefix(QString::fromUtf8(c.typed)), c.kept) << c.typed;
}

// The number is the prefix, then the series letter W, then the count padded to four digits, so 41
// gives "ABCW0041". With no prefix the series letter still leads.
TEST(BillSettingsModel, LastBillFollowsTheStoredPrefixAndSeries) {
    RestaurantSettings s;
    s.billPrefix = "ABC";
    s.lastBillNumberWin = 41;
    EXPECT_EQ(lastBillNumber(s), "ABCW0041");
    s.billPrefix = "";
    EXPECT_EQ(lastBillNumber(s), "W0041");
}

// The admin gets the owner's card even at zero, since that is where counters are turned on.
// Cashier and manager get the device card once counters exist, while waiter, kitchen and a missing
// role get none whatever the count.
TEST(BillSettingsModel, CounterCardByRole) {
    struct Case {
        std::optional<QString> role;
        int64_t counters;
        CounterCardKind kind;
    } cases[] = {
        {"admin", 0, CounterCardKind::owner},    {"admin", 4, CounterCardKind::owner},
        {"cashier", 0, CounterCardKind::none},   {"cashier", 2, CounterCardKind::device},
        {"manager", 3, CounterCardKind::device}, {"waiter", 3, CounterCardKind::none},
        {"kitchen", 3, CounterCardKind::none},   {std::nullopt, 3, CounterCardKind::none},
    };
    for (const Case &c : cases) EXPECT_EQ(counterCardFor(c.role, c.counters), c.kind) << c.role.value_or("none").toStdString();
}

class BillSettingsScreenTest : public settings_test::PageFixture {
protected:
    // Must run before a test looks for any widget. A null role means no session at all, not a
    // session with an empty role. The counter services answer with empty results so that no cloud
    // is needed; only the fleet can be chosen, and by default it reports no older tills.
    void begin(RestaurantSettings record, std::optional<QString> role, LegacyFleet fleet = {}) {
        std::optional<AuthSession> session;
        if (role) session = AuthSession{.role = *role};
        CounterServices quiet;
        quiet.loadClaims = []() -> QCoro::Task<CounterIdentity::ClaimsResult> { co_return {}; };
        quiet.readCloudCount = []() -> QCoro::Task<BillingCountersReading> { co_return {}; };
        quiet.deviceId = []() -> QCoro::Task<QString> { co_return QString(); };
        quiet.legacyFleet = [fleet]() -> QCoro::Task<LegacyFleet> { co_return fleet; };
        start(std::move(record), {routeSessionProvider.overrideWithValue(session),
                                  counterServicesProvider.overrideWithValue(quiet)});
        show(new BillSettingsScreen(*container_));
    }
};

TEST_F(BillSettingsScreenTest, SavesTheCleanedPrefixAndTrimmedFooterAndSwitchesAtOnce) {
    begin(RestaurantSettings{.billPrefix = "ZRB", .lastBillNumberWin = 41}, QStringLiteral("cashier"));
    EXPECT_EQ(find<QLabel>("billSettings.lastBill")->text(), "Last Bill: ZRBW0041");
    EXPECT_EQ(find("billingCounters"), nullptr);  // a cashier with counters off

    QLineEdit *prefix = find<AppTextField>("billSettings.prefix")->field();
    prefix->selectAll();
    // Sent as key strokes so that the field's own filtering acts during typing: the 1 and the dash
    // never stay in the text.
    QTest::keyClicks(prefix, "ab1-c");
    EXPECT_EQ(prefix->text(), "abc");
    find<AppTextField>("billSettings.footer")->setText("  Visit again  ");
    // Clicked while the prefix and footer are still unsaved, to show that the switch is stored at
    // once without carrying the typed text along.
    click("billSettings.quickBill");
    EXPECT_TRUE(stored()->quickBill);
    EXPECT_EQ(stored()->billPrefix, "ZRB");  // the switch stores only its own field
    EXPECT_TRUE(snackText().endsWith("Quick Bill ON"));

    click("billSettings.save");
    // Saving turns the typed "abc" into capitals and strips the spaces around the footer.
    EXPECT_EQ(stored()->billPrefix, "ABC");
    EXPECT_EQ(stored()->billFooter, "Visit again");
    EXPECT_TRUE(snackText().endsWith("Settings saved"));
    EXPECT_EQ(find<QLabel>("billSettings.lastBill")->text(), "Last Bill: ABCW0041");
}

TEST_F(BillSettingsScreenTest, AnotherDevicesChangeShowsInTheFieldsNotTypedIn) {
    begin(RestaurantSettings{.billPrefix = "ZRB", .billFooter = "Thank you"}, QStringLiteral("cashier"));
    QLineEdit *footer = find<AppTextField>("billSettings.footer")->field();
    footer->selectAll();
    QTest::keyClicks(footer, "Come back soon");
    // The other device changes three fields together. The untouched prefix and the switch follow
    // it, but the footer being typed keeps the local text.
    arrives([](RestaurantSettings &s) {
        s.billPrefix = "SR";
        s.billFooter = "Visit again";
        s.quickBill = true;
    });
    EXPECT_EQ(find<AppTextField>("billSettings.prefix")->text(), "SR");
    EXPECT_EQ(footer->text(), "Come back soon") << "the typed footer was overwritten";
    EXPECT_TRUE(find<QAbstractButton>("billSettings.quickBill")->isChecked());

    click("billSettings.save");
    // The prefix field had already taken over "SR", so saving the typed footer does not bring the
    // old "ZRB" back.
    EXPECT_EQ(stored()->billPrefix, "SR");
    EXPECT_EQ(stored()->billFooter, "Come back soon");
    // Saved, the footer follows again.
    arrives([](RestaurantSettings &s) { s.billFooter = "See you"; });
    EXPECT_EQ(footer->text(), "See you");
}

TEST_F(BillSettingsScreenTest, TheOwnerAlwaysSeesTheCountersCardAndACashierOnlyWithCounters) {
    begin(RestaurantSettings{.billingCounters = 0}, QStringLiteral("admin"));
    ASSERT_NE(find("billingCounters.count.0"), nullptr);
    EXPECT_TRUE(find<QAbstractButton>("billingCounters.count.0")->isChecked());
    EXPECT_EQ(find("billingCounters.counter.1"), nullptr);  // no device section while off
    click("billingCounters.count.3");
    // Picking a count only opens the dialog; the chip is not checked and the device section not
    // built until the confirmed count is stored.
    ASSERT_EQ(overlays(), 1);
    EXPECT_FALSE(find<QAbstractButton>("billingCounters.count.3")->isChecked());  // not before it is stored
    click("counterDialog.confirm");
    EXPECT_EQ(stored()->billingCounters, 3);
    EXPECT_TRUE(find<QAbstractButton>("billingCounters.count.3")->isChecked());
    EXPECT_NE(find("billingCounters.counter.3"), nullptr);
    EXPECT_TRUE(snackText().endsWith("Billing on 3 counters"));
    // Called by hand to end the admin's page so that begin can start again as manager in the same
    // test. The framework calls it once more at the end, so the fixture's TearDown has to bear
    // running twice.
    TearDown();

    begin(RestaurantSettings{.billingCounters = 3}, QStringLiteral("manager"));
    // A manager can choose which counter this device is, 1 to 3 here, but is not offered the chips
    // that set how many there are.
    EXPECT_EQ(find("billingCounters.count.0"), nullptr);
    ASSERT_NE(find("billingCounters.counter.3"), nullptr);
    EXPECT_EQ(find("billingCounters.counter.4"), nullptr);
    EXPECT_EQ(find<QAbstractButton>("billingCounters.counter.1")->text(), "Counter 1 (W series)");
}

// The counter card is set in place: while the settings change under it, the chip that has the
// focus is the same chip with its focus, and only the counters added or taken away come and go.
TEST_F(BillSettingsScreenTest, TheFocusedCounterChipStaysWhileTheSettingsChange) {
    begin(RestaurantSettings{.billingCounters = 3}, QStringLiteral("admin"));
    // A widget reports focus only while its window is the active one, so without this the focus
    // checks could not pass.
    QApplication::setActiveWindow(&window());
    auto *second = find<QAbstractButton>("billingCounters.counter.2");
    ASSERT_NE(second, nullptr);
    QWidget *off = find("billingCounters.count.0");
    second->setFocus();
    settle();
    ASSERT_TRUE(second->hasFocus());
    // A change that has nothing to do with counters must not rebuild the card either.
    notifier().updateText(&RestaurantSettings::billFooter, "Visit again");
    settle();
    EXPECT_EQ(find<QAbstractButton>("billingCounters.counter.2"), second) << "the chip was made again";
    EXPECT_TRUE(second->hasFocus());

    // From 3 the count grows to 4, shrinks to 2 and grows to 5. It never goes below 2, so the chip
    // for counter 2 has to survive each step, while the last chip must match the count exactly: at
    // 2, counter 3 is gone.
    for (const int64_t count : {4, 2, 5}) {
        click(QStringLiteral("billingCounters.count.%1").arg(count));
        // The dialog is confirmed if it appears, so the loop does not depend on which changes ask
        // first.
        if (find("counterDialog.confirm")) click("counterDialog.confirm");
        ASSERT_EQ(settings()->billingCounters, count);
        EXPECT_EQ(find<QAbstractButton>("billingCounters.counter.2"), second) << count << " counters";
        EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("billingCounters.count.%1").arg(count))->isChecked());
        EXPECT_NE(find(QStringLiteral("billingCounters.counter.%1").arg(count)), nullptr);
        EXPECT_EQ(find(QStringLiteral("billingCounters.counter.%1").arg(count + 1)), nullptr);
    }
    EXPECT_EQ(find("billingCounters.count.0"), off) << "the card is kept";

    // Zero takes the whole device section away, so the chip held in second must not be used after
    // this click.
    click("billingCounters.count.0");
    if (find("counterDialog.confirm")) click("counterDialog.confirm");
    EXPECT_TRUE(find<QAbstractButton>("billingCounters.count.0")->isChecked());
    EXPECT_EQ(find("billingCounters.counter.1"), nullptr);  // no device section while off
}

TEST_F(BillSettingsScreenTest, AnOlderTillAsksBeforeCountersGoOn) {
    // One older shift, still open, is enough to bring up the warning ahead of the usual dialog.
    begin(RestaurantSettings{.billingCounters = 0}, QStringLiteral("admin"),
          LegacyFleet{.legacyShifts = 1, .openLegacyShifts = 1, .versionsSeen = {"2.5.38"}});
    click("billingCounters.count.2");
    ASSERT_NE(find("staleFleet"), nullptr);
    // Declining closes everything and leaves the count at 0, so the next click starts the same
    // path afresh.
    click("staleFleet.notNow");
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(stored()->billingCounters, 0);

    click("billingCounters.count.2");
    // Going on does not store the count by itself; it leads to the ordinary confirmation, and only
    // that writes 2.
    click("staleFleet.goOn");
    ASSERT_NE(find("counterDialog"), nullptr);
    click("counterDialog.confirm");
    EXPECT_EQ(stored()->billingCounters, 2);
}

}  // namespace

/*
 * Drives the settings notifier against a real local settings box and checks three things together:
 * the state it shows, the record in the box and how often listeners are told. Two kinds of change
 * are told apart: update calls edit a copy in the state until save(), while set calls write to the
 * box at once. After a successful write the state is the stored object itself, so many checks
 * compare pointers and not just values. The fixture replaces the cloud query for open shifts and
 * holds the clock still, which makes the refusals and time stamps predictable.
 */
#include "features/settings/settings_notifier.h"

#include "core/database/database_service.h"
#include "core/security/pin_hash.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "features/settings/billing_counter_texts.h"
#include "features/settings/region_provider.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using testing_support::runTask;
using SettingsPtr = std::shared_ptr<RestaurantSettings>;

// The fixed time of the manual clock. The 125 ms make a stamp that loses its fraction differ from
// the expected one.
const DateTime kNow = DateTime::local(2025, 3, 4, 21, 15, 30, 125);

// A test calls start() to store a record and build the container, then works through notifier(),
// state() and stored(). notified_ counts the changes told to listeners since the fixture was made.
class SettingsNotifierTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The listener captures this fixture, so it is closed before the container is taken down.
        subscription_.close();
        container_.reset();
    }

    // Stores `record` (when given) and makes the container whose notifier the test drives.
    void start(std::optional<RestaurantSettings> record = RestaurantSettings{.restaurantName = "Spice"}) {
        // Stored before the container exists, because the notifier takes its first state from the
        // box. With std::nullopt the box stays empty.
        if (record) put(*record);
        const OpenCountersQuery query = [this]() -> QCoro::Task<std::optional<QStringList>> {
            // Counted before the throw, so a failed query counts as asked too.
            ++queries_;
            if (queryFails_) throw std::runtime_error("offline");
            co_return openCounters_;
        };
        container_ = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{openCountersQueryProvider.overrideWithValue(query)});
        // Listening from the start means that every later change is counted. The first value is
        // not one of them: the counter is still 0 after start().
        subscription_ =
            container_->listen(settingsProvider, state::Listener<SettingsPtr>([this](auto *, auto &) { ++notified_; }));
    }
    // Puts a new object into the box, so a state that held the earlier one is no longer the stored
    // record.
    static void put(RestaurantSettings record) {
        runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"), std::move(record)));
    }
    // Gives the shared object in the box, not a copy: a change made through it changes the record.
    // Null when nothing is stored.
    static SettingsPtr stored() { return DatabaseService::settingsBox().get(box::Key("restaurant_settings"), nullptr); }
    SettingsNotifier &notifier() { return container_->notifier(settingsProvider); }
    // Reads the container anew, so call it again after a change instead of keeping the reference.
    const SettingsPtr &state() { return container_->read(settingsProvider); }

    testing_support::LocalBoxes boxes_;
    ScopedManualClock clock_{kNow.microsecondsSinceEpoch()};
    std::unique_ptr<state::ProviderContainer> container_;
    state::ProviderSubscription subscription_;
    int notified_ = 0;
    QStringList openCounters_;
    int queries_ = 0;
    bool queryFails_ = false;
};

TEST_F(SettingsNotifierTest, StartsFromTheStoredRecordObject) {
    start();
    // Compares pointers: the state is the object in the box, not an equal copy.
    EXPECT_EQ(state(), stored());
    EXPECT_EQ(state()->restaurantName, "Spice");
}

TEST_F(SettingsNotifierTest, TheRegionFollowsTheCountryAndAReloadAndNothingElse) {
    start(RestaurantSettings{.restaurantName = "Spice", .country = "IN"});
    int regionChanges = 0;
    // A second listener on the region alone, apart from the fixture's count for the settings.
    const state::ProviderSubscription regionWatch = container_->listen(
        regionProvider, state::Listener<const RegionConfig *>([&](auto *, auto &) { ++regionChanges; }));
    EXPECT_EQ(container_->read(regionProvider), &RegionConfig::india());

    notifier().updateText(&RestaurantSettings::restaurantName, "Spice Hub");
    ASSERT_TRUE(runTask(notifier().setSwitch(&RestaurantSettings::quickBill, true)));
    // The name was changed in the state and quickBill was stored, so both ways of changing are
    // covered.
    EXPECT_EQ(regionChanges, 0) << "a change of another field leaves the region's watchers alone";

    ASSERT_TRUE(runTask(notifier().setCountry("AE")));
    EXPECT_EQ(container_->read(regionProvider), &RegionConfig::uae());
    EXPECT_EQ(regionChanges, 1);

    // A switch of business reloads the notifier from the box, which holds the other business's record.
    put(RestaurantSettings{.restaurantName = "Dosa Corner", .country = "IN"});
    // The put alone tells the notifier nothing; the region follows once reload() reads the box.
    notifier().reload();
    EXPECT_EQ(container_->read(regionProvider), &RegionConfig::india());
    EXPECT_EQ(regionChanges, 2);
}

TEST_F(SettingsNotifierTest, StartsFromAnUnstoredDefaultOnAnEmptyBox) {
    start(std::nullopt);
    // Even with an empty box the state is a usable record with defaults. Reading it here builds
    // it, and the next check shows that this stored nothing.
    EXPECT_EQ(state()->billPrefix, "ZRB");
    EXPECT_FALSE(stored());
}

// One row of the two tables below. The second table leaves `change` empty and carries its own
// operation, because that one returns a result to wait for.
struct FieldCase {
    const char *name;
    std::function<void(SettingsNotifier &)> change;
    std::function<void(RestaurantSettings &)> expect;  // applied to the record before the change
};

TEST_F(SettingsNotifierTest, StateOnlyUpdatesChangeTheStateAndStoreNothing) {
    // Most texts are kept as typed, so " Spice Hub " keeps its spaces while the user is still
    // typing. The Arabic name and the UPI id are trimmed at once.
    const FieldCase cases[] = {
        {"name", [](auto &n) { n.updateText(&RestaurantSettings::restaurantName, " Spice Hub "); },
         [](auto &s) { s.restaurantName = " Spice Hub "; }},
        {"address", [](auto &n) { n.updateText(&RestaurantSettings::address, "MG Road"); },
         [](auto &s) { s.address = "MG Road"; }},
        {"phone", [](auto &n) { n.updateText(&RestaurantSettings::phone, "98450"); },
         [](auto &s) { s.phone = "98450"; }},
        {"gstin", [](auto &n) { n.updateText(&RestaurantSettings::gstin, "29ABC"); },
         [](auto &s) { s.gstin = "29ABC"; }},
        {"nameAr", [](auto &n) { n.updateNameAr("  مطعم "); }, [](auto &s) { s.restaurantNameAr = "مطعم"; }},
        {"upi", [](auto &n) { n.updateUpiId(" spice@upi "); }, [](auto &s) { s.upiId = "spice@upi"; }},
        {"gst", [](auto &n) { n.updateGstPercentage(18); }, [](auto &s) { s.gstPercentage = 18; }},
        {"footer", [](auto &n) { n.updateText(&RestaurantSettings::billFooter, " Bye "); },
         [](auto &s) { s.billFooter = " Bye "; }},
        {"prefix", [](auto &n) { n.updateText(&RestaurantSettings::billPrefix, "SPC"); },
         [](auto &s) { s.billPrefix = "SPC"; }},
        {"printer", [](auto &n) { n.updatePrinter(); },
         [](auto &s) {
             // updatePrinter() without arguments clears name and address together; the record
             // starts with P1 and AA:BB so that there is something to clear.
             s.printerName.reset();
             s.printerAddress.reset();
         }},
    };
    start(RestaurantSettings{.restaurantName = "Spice", .printerName = "P1", .printerAddress = "AA:BB"});
    // A copy of the values. A pointer would follow an edit made in place and hide the very thing
    // tested here.
    const RestaurantSettings storedBefore = *stored();
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's unsaved edit. The reload may tell listeners itself, so
        // `before` is read after it.
        notifier().reload();
        RestaurantSettings expected = *state();
        c.expect(expected);
        const int before = notified_;
        c.change(notifier());
        EXPECT_EQ(*state(), expected);
        // The edit goes into a copy; if the state were still the stored object, the box would
        // change without a save.
        EXPECT_NE(state(), stored());
        EXPECT_EQ(notified_, before + 1);
        EXPECT_EQ(*stored(), storedBefore);
    }
}

TEST_F(SettingsNotifierTest, SetOperationsStoreExactlyTheirFields) {
    // The cases run on one record without a reset, so each starts from what the one before it
    // left: "logo empty" clears the address "logo" has stored, and "kds off" removes the stamp of
    // "kds on". Odd inputs are brought into range: a discount of 150 is stored as 100 and -5 as 0.
    // The WhatsApp number is trimmed, but the KOT device id keeps its leading space.
    const std::vector<std::pair<FieldCase, std::function<QCoro::Task<utils::Result<>>(SettingsNotifier &)>>> cases = {
        {{"country", {}, [](auto &s) { s.country = "AE"; }}, [](auto &n) { return n.setCountry("AE"); }},
        {{"location", {}, [](auto &s) { s.restaurantLat = 12.97, s.restaurantLng = 77.59; }},
         [](auto &n) { return n.setRestaurantLocation(12.97, 77.59); }},
        {{"quickBill", {}, [](auto &s) { s.quickBill = true; }}, [](auto &n) { return n.setSwitch(&RestaurantSettings::quickBill, true); }},
        {{"fastAdd", {}, [](auto &s) { s.fastAddCashier = true; }}, [](auto &n) { return n.setSwitch(&RestaurantSettings::fastAddCashier, true); }},
        {{"hours",
          {},
          [](auto &s) {
              s.businessHours = {"closed", "09:00-23:00"};
          }},
         [](auto &n) {
             return n.setBusinessHours({"closed", "09:00-23:00"});
         }},
        {{"gps", {}, [](auto &s) { s.deliveryUseGps = false; }}, [](auto &n) { return n.setSwitch(&RestaurantSettings::deliveryUseGps, false); }},
        {{"otp", {}, [](auto &s) { s.deliveryOtpRequired = false; }},
         [](auto &n) { return n.setSwitch(&RestaurantSettings::deliveryOtpRequired, false); }},
        {{"online", {}, [](auto &s) { s.onlineOrderingEnabled = false; }},
         [](auto &n) { return n.setSwitch(&RestaurantSettings::onlineOrderingEnabled, false); }},
        {{"vat", {}, [](auto &s) { s.vatInclusive = true; }}, [](auto &n) { return n.setVatInclusive(true); }},
        {{"tillOpen", {}, [](auto &s) { s.waTillAutoOpen = false; }},
         [](auto &n) { return n.setSwitch(&RestaurantSettings::waTillAutoOpen, false); }},
        {{"dayReport", {}, [](auto &s) { s.waDayCloseReport = true; }},
         [](auto &n) { return n.setSwitch(&RestaurantSettings::waDayCloseReport, true); }},
        {{"shiftReport", {}, [](auto &s) { s.waShiftCloseReport = true; }},
         [](auto &n) { return n.setSwitch(&RestaurantSettings::waShiftCloseReport, true); }},
        {{"whatsapp", {}, [](auto &s) { s.ownerWhatsapp = "9845012345"; }},
         [](auto &n) { return n.setOwnerWhatsapp(" 9845012345 "); }},
        {{"kotDevice", {}, [](auto &s) { s.kotPrinterDeviceId = " dev-1"; }},
         [](auto &n) { return n.setKotPrinterDeviceId(" dev-1"); }},
        {{"paper", {}, [](auto &s) { s.paperWidth = 58; }}, [](auto &n) { return n.updatePaperWidth(58); }},
        {{"preBill", {}, [](auto &s) { s.parcelPreBill = false; }}, [](auto &n) { return n.setSwitch(&RestaurantSettings::parcelPreBill, false); }},
        {{"splitKot", {}, [](auto &s) { s.splitKotByStation = true; }}, [](auto &n) { return n.setSwitch(&RestaurantSettings::splitKotByStation, true); }},
        {{"autoKot", {}, [](auto &s) { s.autoPrintKot = false; }}, [](auto &n) { return n.setSwitch(&RestaurantSettings::autoPrintKot, false); }},
        {{"kotHere", {}, [](auto &s) { s.kotAutoPrintHere = false; }},
         [](auto &n) { return n.setSwitch(&RestaurantSettings::kotAutoPrintHere, false); }},
        {{"beep", {}, [](auto &s) { s.kotBeep = true; }}, [](auto &n) { return n.setSwitch(&RestaurantSettings::kotBeep, true); }},
        {{"compat", {}, [](auto &s) { s.compatPrintMode = true; }}, [](auto &n) { return n.setSwitch(&RestaurantSettings::compatPrintMode, true); }},
        {{"channels",
          {},
          [](auto &s) {
              s.enabledChannels = {"talabat", "careem"};
          }},
         [](auto &n) {
             return n.setEnabledChannels({"talabat", "careem"});
         }},
        {{"discount high", {}, [](auto &s) { s.maxDiscountPercent = 100; }},
         [](auto &n) { return n.setMaxDiscountPercent(150); }},
        {{"discount low", {}, [](auto &s) { s.maxDiscountPercent = 0; }},
         [](auto &n) { return n.setMaxDiscountPercent(-5); }},
        {{"discount", {}, [](auto &s) { s.maxDiscountPercent = 37.5; }},
         [](auto &n) { return n.setMaxDiscountPercent(37.5); }},
        {{"delivery",
          {},
          [](auto &s) {
              // Each charge has its own floor of zero: from -10, 20, 3 and 7.5 only the first
              // changes.
              s.deliveryBaseCharge = 0;
              s.deliveryFlatCharge = 20;
              s.deliveryFreeRadiusKm = 3;
              s.deliveryPerKm = 7.5;
          }},
         [](auto &n) { return n.setDeliveryCharges(-10, 20, 3, 7.5); }},
        {{"delivery negative",
          {},
          [](auto &s) { s.deliveryBaseCharge = s.deliveryFlatCharge = s.deliveryFreeRadiusKm = s.deliveryPerKm = 0; }},
         [](auto &n) { return n.setDeliveryCharges(-1, -2, -3, -4); }},
        {{"logo", {}, [](auto &s) { s.logoUrl = "https://cdn/logo.png"; }},
         [](auto &n) { return n.setLogoUrl(QString("https://cdn/logo.png")); }},
        {{"logo empty", {}, [](auto &s) { s.logoUrl.reset(); }}, [](auto &n) { return n.setLogoUrl(QString("")); }},
        {{"logo none", {}, [](auto &s) { s.logoUrl.reset(); }}, [](auto &n) { return n.setLogoUrl(std::nullopt); }},
        {{"pin blank", {}, [](auto &s) { s.voidPinHash = QString(""); }},
         [](auto &n) { return n.setVoidPin(QString("   ")); }},
        {{"pin none", {}, [](auto &s) { s.voidPinHash = QString(""); }},
         [](auto &n) { return n.setVoidPin(std::nullopt); }},
        {{"kds on",
          {},
          [](auto &s) {
              s.kitchenDisplayEnabled = true;
              // Switching on stamps the current time over the stamp from 2024 the record starts
              // with.
              s.kitchenDisplayEnabledAt = kNow;
          }},
         [](auto &n) { return n.setKitchenDisplayEnabled(true); }},
        {{"kds off",
          {},
          [](auto &s) {
              s.kitchenDisplayEnabled = false;
              // Switching off removes the stamp along with the switch, so no old start time is
              // left behind.
              s.kitchenDisplayEnabledAt.reset();
          }},
         [](auto &n) { return n.setKitchenDisplayEnabled(false); }},
    };
    // These fields start with values so that a case which clears or replaces them makes a visible
    // change.
    start(RestaurantSettings{.restaurantName = "Spice",
                             .voidPinHash = "0badf00d",
                             .logoUrl = "https://cdn/old.png",
                             .kitchenDisplayEnabledAt = DateTime::local(2024, 1, 1)});
    for (const auto &[c, op] : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the whole record before the operation. Comparing whole records later also
        // catches an operation that touches a field other than its own.
        RestaurantSettings expected = *stored();
        c.expect(expected);
        const int before = notified_;
        EXPECT_TRUE(runTask(op(notifier())));
        EXPECT_EQ(*stored(), expected);
        EXPECT_EQ(state(), stored());  // the saved state is the stored record itself
        // One operation tells listeners once, even when it sets several fields.
        EXPECT_EQ(notified_, before + 1);
    }
}

// A new void PIN is kept in the salted form; an older short hash still verifies.
TEST_F(SettingsNotifierTest, NewVoidPinIsStoredSaltedAndTrimmed) {
    // Starts from the older hash form to show that a record written in it still accepts its PIN.
    start(RestaurantSettings{.restaurantName = "Spice", .voidPinHash = PinHash::hashLegacy("1111")});
    EXPECT_TRUE(PinHash::verify("1111", stored()->voidPinHash.value_or(QString())));
    EXPECT_TRUE(runTask(notifier().setVoidPin(QString(" 4321 "))));
    const QString hash = stored()->voidPinHash.value_or(QString());
    // The prefix marks the salted form. The hash is checked through verify() and not against a
    // fixed text, since the salt makes that text unpredictable.
    EXPECT_TRUE(hash.startsWith("p2$")) << hash.toStdString();
    EXPECT_TRUE(PinHash::verify("4321", hash));
    // The PIN was trimmed before hashing, so the form with spaces no longer matches.
    EXPECT_FALSE(PinHash::verify(" 4321 ", hash));
    EXPECT_FALSE(PinHash::verify("1111", hash));
    EXPECT_EQ(stored()->restaurantName, "Spice");
}

TEST_F(SettingsNotifierTest, FailedStoreSaysSoAndTheStateKeepsTheChange) {
    start();
    // A closed box makes the write fail without any fake.
    DatabaseService::settingsBox().close();
    LogCapture log;
    const utils::Result<> saved = runTask(notifier().setSwitch(&RestaurantSettings::quickBill, true));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message(), "Could not save");
    // The change is not rolled back: the screen keeps what the user chose, and the failed result
    // tells the caller that it is not stored.
    EXPECT_TRUE(state()->quickBill);
    EXPECT_TRUE(log.contains("[settings] save failed: "));
}

TEST_F(SettingsNotifierTest, ReloadTellsListenersOnlyOfADifferentStoredObject) {
    start();
    SettingsRepository repository;
    // Changes the stored object in place. The state is that same object, so reload() finds nothing
    // different and stays silent, though the new address can already be read.
    runTask(repository.updatePrinter(QString("AA:BB"), QString("Till"), "classic"));  // in place
    notifier().reload();
    EXPECT_EQ(notified_, 0);
    EXPECT_EQ(state()->printerAddress, "AA:BB");  // seen through the shared object

    notifier().updateText(&RestaurantSettings::restaurantName, "Unsaved");
    // The count reaches 2: one for the edit, which moved the state to a copy, and one for the
    // return to the stored object.
    notifier().reload();
    EXPECT_EQ(state()->restaurantName, "Spice");
    EXPECT_EQ(notified_, 2);

    // A new object in the box, so this reload is told as the third change.
    put(RestaurantSettings{.restaurantName = "Restored"});
    notifier().reload();
    EXPECT_EQ(notified_, 3);
    EXPECT_EQ(state(), stored());
}

// The settings hub holds an edited copy while the printer service and the bill-number series
// change the stored record; saving the copy must not bring their old values back.
TEST_F(SettingsNotifierTest, SavingTheEditedStateKeepsPrinterAndCounterChangesMadeMeanwhile) {
    start(RestaurantSettings{.restaurantName = "Spice", .lastBillNumberWin = 10});
    // From here the state is a copy that still has no printer and the bill number 10.
    notifier().updateText(&RestaurantSettings::restaurantName, "Spice Hub");
    SettingsRepository repository;
    runTask(repository.updatePrinter(QString("10.0.0.9:9100"), QString("WiFi 10.0.0.9"), "wifi"));
    runTask(repository.updateKotPrinters({KotPrinter{.counter = "BAR", .type = "main"}}));
    // Edits the shared record directly and saves it, as a bill numbered in the meantime would.
    stored()->lastBillNumberWin = 11;
    runTask(repository.saveSettings(stored()));

    // save() must take the edited name from the copy, but the printer, the KOT printers and the
    // counter from the stored record. Writing the copy whole would set the bill number back from
    // 11 to 10, and that number would be given out twice.
    EXPECT_TRUE(runTask(notifier().save()));
    EXPECT_EQ(stored()->restaurantName, "Spice Hub");
    EXPECT_EQ(stored()->printerAddress, "10.0.0.9:9100");
    EXPECT_EQ(stored()->printerType, "wifi");
    EXPECT_EQ(stored()->kotPrinters.size(), 1u);
    EXPECT_EQ(stored()->lastBillNumberWin, 11);
    EXPECT_EQ(state(), stored());
}

TEST_F(SettingsNotifierTest, ChannelCommissionReplacesTheChannelsEntryAndKeepsTheOthersInOrder) {
    start(RestaurantSettings{.restaurantName = "Spice",
                             .channelCommission = {"talabat:10", " deliveroo :12", "careem:5", "deliveroo"}});
    // Names in the list are compared without their spaces and may lack a value, so both "
    // deliveroo :12" and "deliveroo" go. The new entry is added at the end with one decimal: 15
    // becomes "15.0".
    EXPECT_TRUE(runTask(notifier().setChannelCommission("deliveroo", 15)));
    EXPECT_EQ(stored()->channelCommission, (QStringList{"talabat:10", "careem:5", "deliveroo:15.0"}));
    EXPECT_TRUE(runTask(notifier().setChannelCommission("careem", 12.5)));
    EXPECT_EQ(stored()->channelCommission, (QStringList{"talabat:10", "deliveroo:15.0", "careem:12.5"}));
    // Zero removes the entry instead of storing "talabat:0.0".
    EXPECT_TRUE(runTask(notifier().setChannelCommission("talabat", 0)));
    EXPECT_EQ(stored()->channelCommission, (QStringList{"deliveroo:15.0", "careem:12.5"}));
    // The asked name keeps its space and so does not match "careem", whose entry stays beside the
    // new one.
    EXPECT_TRUE(runTask(notifier().setChannelCommission(" careem", 3)));  // the channel is not trimmed
    EXPECT_EQ(stored()->channelCommission, (QStringList{"deliveroo:15.0", "careem:12.5", " careem:3.0"}));
}

TEST_F(SettingsNotifierTest, ChannelVatModeWritesOneOrZeroOrRemovesTheEntry) {
    start(RestaurantSettings{.restaurantName = "Spice", .channelVatMode = {"talabat:0", "noon:1"}});
    // As with the commission, the old entry is taken out and the new one added at the end, which
    // moves talabat behind noon.
    EXPECT_TRUE(runTask(notifier().setChannelVatMode("talabat", true)));
    EXPECT_EQ(stored()->channelVatMode, (QStringList{"noon:1", "talabat:1"}));
    EXPECT_TRUE(runTask(notifier().setChannelVatMode("noon", false)));
    EXPECT_EQ(stored()->channelVatMode, (QStringList{"talabat:1", "noon:0"}));
    // No value means no entry at all, which is different from the "0" that false writes.
    EXPECT_TRUE(runTask(notifier().setChannelVatMode("talabat", std::nullopt)));
    EXPECT_EQ(stored()->channelVatMode, (QStringList{"noon:0"}));
}

TEST_F(SettingsNotifierTest, ChannelChargesReplaceTheChannelsValidChargesOnly) {
    const ChannelCharge oldTalabat{.channel = "talabat", .name = "Ads", .basis = ChargeBasis::perOrder, .value = 2};
    const ChannelCharge careem{.channel = "careem", .name = "Fee", .value = 1.5};
    // The text that is not JSON belongs to no channel. It is dropped by the next write, while the
    // careem charge is kept.
    start(RestaurantSettings{.restaurantName = "Spice",
                             .channelCharges = {oldTalabat.encode(), "not json", careem.encode()}});
    const ChannelCharge packaging{.channel = "talabat", .name = "Packaging", .value = 3};
    const ChannelCharge unnamed{.channel = "talabat", .name = "  ", .value = 3};
    const ChannelCharge free{.channel = "talabat", .name = "Free", .value = 0};
    // Of the three charges given only packaging is stored: the first has a blank name and the last
    // a value of 0. The old talabat charge goes because the new list replaces it.
    EXPECT_TRUE(runTask(notifier().setChannelCharges("talabat", {unnamed, packaging, free})));
    EXPECT_EQ(stored()->channelCharges, (QStringList{careem.encode(), packaging.encode()}));
}

TEST_F(SettingsNotifierTest, LoyaltyRestartsTheCardsOnlyWhenTheSchemeChanges) {
    start(RestaurantSettings{.restaurantName = "Spice",
                             .loyaltyRewardItemId = "item-9",
                             .loyaltyScheme = "stamps",
                             .loyaltyResetAt = "2024-12-01T10:00:00.000"});
    // Same scheme as stored, but other numbers: the cards keep running, so the reset time must
    // stay.
    LoyaltyChoice same{.scheme = "stamps",
                       .earnItemIds = {"item-1"},
                       .stampsNeeded = 8,
                       .headStart = 1,
                       .expiryDays = 30,
                       .receiptQr = true};
    EXPECT_TRUE(runTask(notifier().setLoyalty(same)));
    EXPECT_EQ(notified_, 1);
    EXPECT_EQ(stored()->loyaltyResetAt, "2024-12-01T10:00:00.000");
    EXPECT_EQ(stored()->loyaltyRewardItemId, "item-9");  // none keeps it
    EXPECT_EQ(stored()->loyaltyStampsNeeded, 8);
    EXPECT_EQ(stored()->loyaltyEarnItemIds, QStringList{"item-1"});

    LoyaltyChoice points{.scheme = "points",
                         .rewardItemId = "item-2",
                         .pointsNeeded = 100,
                         .headStart = 0,
                         .expiryDays = 90,
                         .receiptQr = false,
                         .moneyPerPoint = 10,
                         .rewardValue = 50};
    EXPECT_TRUE(runTask(notifier().setLoyalty(points)));
    // The change of scheme tells listeners twice, once more than the plain save above, which takes
    // the count from 1 to 3.
    EXPECT_EQ(notified_, 3);
    const RestaurantSettings &s = *stored();
    // The new reset time comes from the manual clock, so cards collected under stamps do not count
    // on under points.
    EXPECT_EQ(s.loyaltyResetAt, kNow.toIso8601String());
    EXPECT_EQ(s.loyaltyScheme, "points");
    EXPECT_EQ(s.loyaltyRewardItemId, "item-2");
    // Fields the choice leaves out are stored with its defaults, so the stamp scheme's item list
    // and count are emptied. The reward item is the exception: without one, the stored item is
    // kept.
    EXPECT_EQ(s.loyaltyEarnItemIds, QStringList());
    EXPECT_EQ(s.loyaltyStampsNeeded, 0);
    EXPECT_EQ(s.loyaltyPointsNeeded, 100);
    EXPECT_EQ(s.loyaltyHeadStart, 0);
    EXPECT_EQ(s.loyaltyExpiryDays, 90);
    EXPECT_FALSE(s.loyaltyReceiptQr);
    EXPECT_EQ(s.loyaltyMoneyPerPoint, 10);
    EXPECT_EQ(s.loyaltyRewardValue, 50);
}

TEST_F(SettingsNotifierTest, CategoriesAreAddedTrimmedOnceInAnyLetterCaseAndRemovedExactly) {
    using Add = QCoro::Task<utils::Result<>> (SettingsNotifier::*)(QString);
    // Member pointers let the same steps run on both lists, so expense and inventory categories
    // cannot drift apart unnoticed.
    struct Case {
        const char *name;
        Add add;
        Add remove;
        QStringList RestaurantSettings::*list;
    };
    const Case cases[] = {
        {"expense", &SettingsNotifier::addExpenseCategory, &SettingsNotifier::removeExpenseCategory,
         &RestaurantSettings::customExpenseCategories},
        {"inventory", &SettingsNotifier::addInventoryCategory, &SettingsNotifier::removeInventoryCategory,
         &RestaurantSettings::customInventoryCategories},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(runTask((notifier().*c.add)("  Rent ")));
        EXPECT_EQ((*stored()).*c.list, QStringList{"Rent"});
        const int before = notified_;
        // The comparison ignores letter case, and the message repeats the name as typed now, not
        // as stored.
        EXPECT_EQ(runTask((notifier().*c.add)("RENT")).message(), "\"RENT\" is already in the list");
        EXPECT_EQ(runTask((notifier().*c.add)("   ")).message(), "Type a name");
        // Refused names are turned away before the state changes, so listeners hear nothing.
        EXPECT_EQ(notified_, before);
        EXPECT_EQ((*stored()).*c.list, QStringList{"Rent"});

        EXPECT_TRUE(runTask((notifier().*c.remove)("rent")));  // exact: nothing removed, still stored
        EXPECT_EQ(notified_, before + 1);
        EXPECT_EQ((*stored()).*c.list, QStringList{"Rent"});
        EXPECT_TRUE(runTask((notifier().*c.remove)("Rent")));
        EXPECT_EQ((*stored()).*c.list, QStringList());
    }
}

TEST_F(SettingsNotifierTest, PaymentMethodsAreCheckedAgainstTheStatesList) {
    start(RestaurantSettings{.restaurantName = "Spice", .customPaymentMethods = {"Voucher"}});
    // The check can be asked on its own, so a form can show the error without trying to save.
    EXPECT_EQ(notifier().paymentMethodNameError("VOUCHER"), "\"VOUCHER\" is already in the list");
    EXPECT_EQ(runTask(notifier().addPaymentMethod("Cash")).message(), "\"Cash\" is a built-in name");
    // The name is trimmed before it is checked and before it goes into the message.
    EXPECT_EQ(runTask(notifier().addPaymentMethod(" voucher")).message(), "\"voucher\" is already in the list");
    EXPECT_EQ(notified_, 0);
    EXPECT_EQ(stored()->customPaymentMethods, QStringList{"Voucher"});

    EXPECT_TRUE(runTask(notifier().addPaymentMethod("  Sodexo ")));
    // New methods go to the end; the existing order is kept.
    EXPECT_EQ(stored()->customPaymentMethods, (QStringList{"Voucher", "Sodexo"}));
    EXPECT_TRUE(runTask(notifier().removePaymentMethod("Voucher")));
    EXPECT_EQ(stored()->customPaymentMethods, QStringList{"Sodexo"});
}

TEST_F(SettingsNotifierTest, CountersAboveTheNewCountWithAnOpenShiftBlockIt) {
    // `stored` is the count before the change, `asked` the new one, `open` the counters the cloud
    // reports with an open shift and `blocking` those that must stop it. asksTheCloud is false
    // where no counter would be lost.
    struct Case {
        int64_t stored;
        int64_t asked;
        QStringList open;
        QStringList blocking;
        bool asksTheCloud;
    };
    // From 4 to 2 the counters 3 and 4 go. Counter 1 stays, "cash-desk" is not a number, and the
    // second "3" is not listed again, which leaves 3 and 4. The last row shows that an open
    // counter above the highest count, 10, still blocks.
    const Case cases[] = {
        {4, 2, {"1", "3", "4", "cash-desk", "3"}, {"3", "4"}, true},
        {1, 0, {"2", "3"}, {}, false},  // counters were off
        {4, 12, {"4"}, {}, false},      // 12 counts as 9: no reduction
        {4, 4, {"4"}, {}, false},
        {3, 1, {"1", "2", "x"}, {"2"}, true},  // off keeps only counter 1
        {9, 3, {"10", "2"}, {"10"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " -> " << c.asked);
        // The old container goes first, so that a new notifier is built on this case's record.
        container_.reset();
        start(RestaurantSettings{.restaurantName = "Spice", .billingCounters = c.stored});
        openCounters_ = c.open;
        // Start() does not reset the count, so it is set back here to cover this case alone.
        queries_ = 0;
        EXPECT_EQ(runTask(notifier().countersBlockingCountChange(c.asked)), c.blocking);
        EXPECT_EQ(queries_ > 0, c.asksTheCloud);
    }
}

TEST_F(SettingsNotifierTest, BillingCounterChangeIsRefusedWhileCountersBlockAndReloadsWhenDone) {
    start(RestaurantSettings{.restaurantName = "Spice", .billingCounters = 4});
    // Not in order on purpose: the message and the log name the counters as 3, 4. Counter 1 does
    // not block, since it remains when the others are switched off.
    openCounters_ = {"1", "4", "3"};
    {
        LogCapture log;
        EXPECT_EQ(runTask(notifier().setBillingCounters(1)).message(),
                  features::settings::openShiftMessage({"3", "4"}));
        EXPECT_TRUE(log.contains("[settings] billingCounters change to 1 refused — open shifts on counter 3, 4"));
    }
    EXPECT_EQ(stored()->billingCounters, 4);

    // An unsaved edit, made to show that a finished count change reloads the state and drops it.
    notifier().updateText(&RestaurantSettings::restaurantName, "Unsaved");
    // 12 is cut to 9. Going up from 4 loses no counter, so the open shifts do not matter.
    EXPECT_TRUE(runTask(notifier().setBillingCounters(12)));
    EXPECT_EQ(stored()->billingCounters, 9);
    EXPECT_EQ(state(), stored());  // reloaded
    EXPECT_EQ(state()->restaurantName, "Spice");

    // Going from 9 to 2 would be blocked by the open counters 3 and 4, but the query throws. A
    // till without internet can therefore still change its count.
    queryFails_ = true;  // an unanswered shift query refuses nothing
    EXPECT_TRUE(runTask(notifier().setBillingCounters(2)));
    EXPECT_EQ(stored()->billingCounters, 2);
}

TEST_F(SettingsNotifierTest, BillingCounterChangeFailsWhenTheStoreFails) {
    start(RestaurantSettings{.restaurantName = "Spice", .billingCounters = 0});
    // Going from 0 to 3 is no reduction, so no shift can refuse it and the failure comes from the
    // closed box alone.
    DatabaseService::settingsBox().close();
    LogCapture log;
    EXPECT_EQ(runTask(notifier().setBillingCounters(3)).message(), "Could not save");
    // A failed write has its own log text, different from the one for a refusal over open shifts.
    EXPECT_TRUE(log.contains("[settings] billingCounters change to 3 failed"));
}

}  // namespace

/*
 * Checks the wording and the flow of counter-wise billing, where the tills of one shop bill on
 * numbered counters. The first tests call the text functions directly with lists of claims and
 * compare the sentences. The later ones drive the model through a fixture: begin() builds it over
 * lambdas that read the fixture's fields when they are called, so a test scripts the cloud by
 * setting fields, runs a model task to its end, then compares the stored count with the recorded
 * toasts, dialogs and calls. Those records grow until something clears them, so later checks clear
 * them, take the last entry or count the earlier ones in.
 */
#include "core/billing/series_labels.h"
#include "features/settings/billing_counter_texts.h"
#include "features/settings/billing_counters_model.h"
#include "features/settings/counter_services.h"
#include "features/settings/open_counters.h"
#include "page_fixture.h"

namespace {

using namespace features::settings;
using testing_support::runTask;

CounterClaim claim(const QString &counter, const QString &device, const QString &name = {}) {
    return CounterClaim{counter, device, name, std::nullopt};
}

// Counter 2 is claimed twice on purpose: the holder lookup passes over this device's own claim and
// lands on the other one, whose name is a single space and so reads as "another device". " Bar
// till " loses its outer spaces. The claim lines keep both claims on Counter 2 and call a nameless
// one "unnamed device" instead.
TEST(BillingCounterTexts, HoldersChipsAndClaimLines) {
    const std::vector<CounterClaim> claims = {claim("2", "me", "Front"), claim("2", "", " "), claim("3", "t2", " Bar till "),
                                              claim("4", "", "")};
    struct Case {
        const char *counter;
        const char *holder;
        const char *chip;
    } cases[] = {
        {"1", "", "Counter 1 (W series)"},          {"2", "another device", "Counter 2 · another device"},
        {"3", "Bar till", "Counter 3 · Bar till"},  {"4", "another device", "Counter 4 · another device"},
        {"5", "", "Counter 5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(counterHolder(c.counter, claims, "me"), c.holder) << c.counter;
        EXPECT_EQ(counterChipLabel(c.counter, claims, "me"), c.chip) << c.counter;
    }
    EXPECT_EQ(claimLines(claims, "me"), (QStringList{"Counter 2 — Front (this device)", "Counter 2 — unnamed device",
                                                     "Counter 3 — Bar till", "Counter 4 — unnamed device"}));
}

// The rows pin the order of the rules. A counter above the count (5 of 3) is reported before the
// missing Counter 1, though both apply, and so is a device with no counter. The Counter 1 warning
// itself needs loaded claims, no claim on Counter 1, and a device that is not Counter 1.
TEST(BillingCounterTexts, DeviceWarningFirstMatchWins) {
    const std::vector<CounterClaim> noCounterOne = {claim("2", "x")};
    const std::vector<CounterClaim> withCounterOne = {claim("1", "x")};
    struct Case {
        const char *current;
        int64_t count;
        bool loaded;
        const std::vector<CounterClaim> *claims;
        const char *startsWith;  // "" for no warning
    } cases[] = {
        {"5", 3, true, &noCounterOne, "This device is still set to Counter 5, but the shop now bills on 3."},
        {"", 3, true, &noCounterOne, "This device has not been told which counter it is"},
        {"2", 3, true, &noCounterOne, "No device is set to Counter 1 yet."},
        {"1", 3, true, &noCounterOne, ""},
        {"2", 3, false, &noCounterOne, ""},
        {"2", 3, true, &withCounterOne, ""},
    };
    for (const Case &c : cases) {
        const auto warning = deviceCounterWarning(c.current, c.count, c.loaded, *c.claims);
        // An empty prefix needs its own branch, because startsWith("") is true for any text and
        // would let an unwanted warning pass.
        if (QString(c.startsWith).isEmpty())
            EXPECT_FALSE(warning) << c.current;
        else
            EXPECT_TRUE(warning && warning->startsWith(c.startsWith)) << c.current << " " << warning.value_or("").toStdString();
    }
}

TEST(BillingCounterTexts, GuardMessagesAndDialogs) {
    // With a limit of 2, the claims on 4, 3 and 1 come out as "Counter 3, Counter 4": Counter 1
    // fits and drops out, and the rest read in ascending order whatever the claim order was.
    EXPECT_EQ(stillAssignedMessage(countersClaimedAbove({claim("4", "a"), claim("3", "b"), claim("1", "c")}, 2)),
              "Counter 3, Counter 4 still assigned — set those tills to a lower counter first");
    EXPECT_EQ(stillAssignedMessage({"3"}), "Counter 3 still assigned — set that till to a lower counter first");
    EXPECT_EQ(openShiftMessage({"3"}), "Counter 3 still has an open shift — close it first");
    EXPECT_EQ(openShiftMessage({"2", "3"}), "Counter 2, Counter 3 still have an open shift — close them first");

    RestaurantSettings settings;
    settings.billPrefix = "ABC";
    // The prefix "ABC" is followed by "C2" and "0050", so the first of the two Cs belongs to the
    // prefix.
    EXPECT_EQ(exampleCounterBillNumber(settings), "ABCC20050");
    EXPECT_EQ(countersConfirmation(5, settings).title, "Bill on 5 counters?");
    EXPECT_TRUE(countersConfirmation(5, settings).paragraphs[0].contains("(ABCC20050 on Counter 2)"));
    // A count of 0 means counter-wise billing is off, so it gets a different dialog from a
    // positive count.
    EXPECT_EQ(countersConfirmation(0, settings).confirm, "Turn off");

    // One open legacy shift switches the text to the present tense and to advice about closing
    // that shift first. With openLegacyShifts left at 0, as in the next block, the text counts
    // past shifts and advises updating the devices instead.
    const StaleFleetText one = staleFleetText({.legacyShifts = 1, .openLegacyShifts = 1, .versionsSeen = {"2.5.38"}});
    EXPECT_EQ(one.firstLine, "A shift is open right now on a till running an older version of the app.");
    EXPECT_EQ(one.warningLine, "Your up-to-date tills are on version 2.5.38. Any till not on that is the one to update.");
    EXPECT_EQ(one.advice, "Go to the till with that shift open, close it, update the app on it and open it once. Then "
                          "switch counters on here.");
    const StaleFleetText past = staleFleetText({.legacyShifts = 3, .versionsSeen = {"2.5.37", "2.5.38"}});
    EXPECT_EQ(past.firstLine, "3 shifts were opened on a till running an older version of the app.");
    EXPECT_TRUE(past.warningLine.startsWith("Your up-to-date tills are on versions 2.5.37, 2.5.38. Any till not on one of those"));
    EXPECT_TRUE(past.advice.startsWith("Update the app on every billing device"));
    // With no version seen there is nothing to compare a till against, so the warning line is
    // empty.
    EXPECT_TRUE(staleFleetText({.legacyShifts = 2, .openLegacyShifts = 2}).warningLine.isEmpty());

    EXPECT_EQ(takeOverQuestion("3", "").paragraphs[0],
              "Counter 3 is registered to another device. Two devices on one counter share a bill series, so both "
              "would issue the same bill number.");
}

// The model over scripted services and prompts.
class BillingCountersModelTest : public settings_test::PageFixture {
protected:
    // Call this before touching model_ or stored(). The lambdas capture the fixture and not its
    // values, so fields set after begin() still steer them. Several also dereference model_, which
    // is assigned on the last line, so none of those may run earlier.
    void begin(int64_t count, QString current = QStringLiteral("1"), bool assigned = true) {
        current_ = DeviceCounter{assigned, current};
        CounterServices s;
        s.loadClaims = [this]() -> QCoro::Task<CounterIdentity::ClaimsResult> {
            ++claimLoads_;
            co_return CounterIdentity::ClaimsResult{cloudClaims_, claimsLoaded_};
        };
        // The answer comes from dropped_ alone; the claims passed in are ignored, so a test must
        // set both to tell a consistent story.
        s.dropAssignmentIfClaimMoved = [this](std::vector<CounterClaim>) -> QCoro::Task<AssignmentCheck> {
            co_return dropped_ ? AssignmentCheck::dropped : AssignmentCheck::stands;
        };
        s.readCloudCount = [this]() -> QCoro::Task<BillingCountersReading> { co_return cloudCount_; };
        s.republish = [this]() -> QCoro::Task<BillingCountersReading> {
            // The busy flag has to be up while the request is in flight, and this is the one place
            // a test can see it from inside the call.
            EXPECT_TRUE(model_->countersBusy());
            co_return republished_;
        };
        s.assign = [this](QString id, bool takeOver) -> QCoro::Task<utils::Result<>> {
            // Logged before the outcome is known, so refused tries are listed too. A take-over
            // carries a "!": "3" is a plain try, "3!" a forced one.
            assigns_ << id + (takeOver ? "!" : "");
            EXPECT_TRUE(model_->assigning());
            // A plain try fails when heldByOther_ is set, while a take-over depends on
            // takeOverWorks_ alone. Setting the first and leaving the second gives the usual path
            // of refusal, question, success.
            if (takeOver ? takeOverWorks_ : !heldByOther_) co_return utils::Result<>();
            co_return utils::Failure{QStringLiteral("Could not set this device to ") + counterLabel(id),
                                     QStringLiteral("held")};
        };
        s.seed = [this](QString id) -> QCoro::Task<> {
            seeded_ << id;
            co_return;
        };
        s.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("me"); };
        s.legacyFleet = [this]() -> QCoro::Task<LegacyFleet> {
            EXPECT_TRUE(model_->countersBusy());
            co_return fleet_;
        };
        // An empty string means no open shift is being left behind; otherwise it is the counter
        // whose shift blocks the move.
        s.openShiftBeingLeft = [this](QString) -> QCoro::Task<QString> { co_return leaving_; };
        s.invalidateCounterIdentity = [this](state::ProviderContainer &) { ++invalidated_; };
        // No value means the cloud could not be asked, which differs from an empty list, meaning
        // no counter has an open shift.
        const OpenCountersQuery open = [this]() -> QCoro::Task<std::optional<QStringList>> {
            if (cloudDown_) co_return std::nullopt;
            co_return openCounters_;
        };
        start(RestaurantSettings{.billPrefix = "ABC", .billingCounters = count},
              {counterServicesProvider.overrideWithValue(s), openCountersQueryProvider.overrideWithValue(open)});
        BillingCountersModel::Ui ui;
        // The model asks this to learn whether its screen is still there; false plays a closed
        // screen.
        ui.shown = [this] { return shown_; };
        ui.changed = [] {};
        // The sign keeps success and failure apart in one list: "+" for success, "-" for failure.
        ui.toast = [this](QString text, bool success) { toasts_ << (success ? "+" : "-") + text; };
        ui.confirm = [this](DialogText text) -> QCoro::Task<CounterAnswer> {
            EXPECT_FALSE(model_->countersBusy());  // clear while a dialog is open
            dialogs_ << text.title;
            lastQuestion_ = text.paragraphs;
            co_return confirm_ ? CounterAnswer::goOn : CounterAnswer::notNow;
        };
        // Answered by goOn_ and not confirm_, so a test can accept the fleet warning and still
        // refuse the count question, or the reverse.
        ui.warnStaleFleet = [this](StaleFleetText text) -> QCoro::Task<CounterAnswer> {
            dialogs_ << text.title;
            co_return goOn_ ? CounterAnswer::goOn : CounterAnswer::notNow;
        };
        model_ = std::make_shared<BillingCountersModel>(*container_, ui);
    }
    int64_t storedCount() { return stored()->billingCounters; }

    std::shared_ptr<BillingCountersModel> model_;
    DeviceCounter current_;
    std::vector<CounterClaim> cloudClaims_;
    bool claimsLoaded_ = true, dropped_ = false, heldByOther_ = false, takeOverWorks_ = true;
    bool confirm_ = true, goOn_ = true, shown_ = true, cloudDown_ = false;
    QStringList lastQuestion_;
    // The first value tells whether the server answered, the second is the count it holds; {false,
    // 0} is therefore "unknown", not "off".
    BillingCountersReading cloudCount_{true, 0}, republished_{true, 0};
    LegacyFleet fleet_;
    QString leaving_;
    QStringList openCounters_, toasts_, dialogs_, assigns_, seeded_;
    int claimLoads_ = 0, invalidated_ = 0;
};

// Shows which guard stops which change. Claims above the new count block 4 to 2 but not 4 to 0, an
// open shift on Counter 3 blocks 3 to 2, and the older-till warning appears when going from 0 to 2
// but not from 3 to 5. The confirmation dialog comes after these guards, and an unchanged count
// asks nothing.
TEST_F(BillingCountersModelTest, CountChangesFollowTheGuardsInOrder) {
    struct Case {
        const char *name;
        int64_t from, to;
        std::vector<CounterClaim> claims;
        QStringList open;
        LegacyFleet fleet;
        bool goOn, confirm;
        // Expected count afterwards; it equals the starting count when a guard or an answer
        // stopped the change.
        int64_t stored;
        QStringList toasts, dialogs;
    } cases[] = {
        {"same count", 3, 3, {}, {}, {}, true, true, 3, {}, {}},
        {"off while off", 0, 0, {}, {}, {}, true, true, 0, {}, {}},
        {"claims above", 4, 2, {claim("3", "a"), claim("4", "b")}, {}, {}, true, true, 4,
         {"-Counter 3, Counter 4 still assigned — set those tills to a lower counter first"}, {}},
        {"off skips claims", 4, 0, {claim("3", "a"), claim("4", "b")}, {}, {}, true, true, 0,
         {"+Counter-wise billing off"}, {"Turn counter-wise billing off?"}},
        {"open shift", 3, 2, {}, {"3"}, {}, true, true, 3, {"-Counter 3 still has an open shift — close it first"}, {}},
        {"older till, not now", 0, 2, {}, {}, {.legacyShifts = 1, .openLegacyShifts = 1}, false, true, 0, {},
         {"A till may still be on an older version"}},
        {"older till, go on", 0, 2, {}, {}, {.legacyShifts = 1}, true, true, 2, {"+Billing on 2 counters"},
         {"A till may still be on an older version", "Bill on 2 counters?"}},
        {"more counters: no fleet check", 3, 5, {}, {}, {.legacyShifts = 4}, false, true, 5, {"+Billing on 5 counters"},
         {"Bill on 5 counters?"}},
        {"cancelled", 0, 3, {}, {}, {}, true, false, 0, {}, {"Bill on 3 counters?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.from);
        cloudClaims_ = c.claims;
        // The claims must be set before this load, since the service hands over whatever
        // cloudClaims_ holds at that moment.
        runTask(model_->loadClaims());
        openCounters_ = c.open;
        fleet_ = c.fleet;
        goOn_ = c.goOn;
        confirm_ = c.confirm;
        // Drops what earlier cases and the load just made have recorded, so the comparison covers
        // setCounters alone.
        toasts_.clear();
        dialogs_.clear();
        runTask(model_->setCounters(c.to));
        EXPECT_EQ(storedCount(), c.stored);
        EXPECT_EQ(toasts_, c.toasts);
        EXPECT_EQ(dialogs_, c.dialogs);
        EXPECT_FALSE(model_->countersBusy());
        // Ends this pass's world before the next begin(). GoogleTest calls TearDown again after
        // the test body, so it has to bear a repeated call.
        TearDown();
    }
}

// A check that could not be made does not block the change; it adds the warning as the last
// paragraph of the confirmation. Lowering the count depends on the open-shift query, switching on
// depends on the fleet check.
TEST_F(BillingCountersModelTest, AnUncheckedChangeSaysSoAndStaysAllowed) {
    const QString warning = "Could not reach the cloud to check the other tills — make sure every counter's shift is "
                            "closed and every till is updated.";
    begin(3);
    runTask(model_->loadClaims());
    cloudDown_ = true;
    runTask(model_->setCounters(2));
    EXPECT_EQ(storedCount(), 2);
    // Stops the test here if no dialog was shown, because last() on an empty list is undefined.
    ASSERT_FALSE(lastQuestion_.isEmpty());
    EXPECT_EQ(lastQuestion_.last(), warning);
    TearDown();

    begin(0);
    fleet_.checked = false;
    runTask(model_->setCounters(2));
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(lastQuestion_.last(), warning);
    TearDown();

    begin(0);
    // cloudDown_ is still true from the first part, yet no warning is expected: going from 0 to 2
    // does not depend on the open-shift query.
    fleet_.checked = true;
    runTask(model_->setCounters(2));
    EXPECT_FALSE(lastQuestion_.contains(warning));
}

// The banner needs a server count that is known and differs from the local one. Local 3 against
// server 0 shows it; a failed resend makes the server count unknown and hides it; a resend
// answered with 3 leaves the two equal.
TEST_F(BillingCountersModelTest, BannerAndRetryFollowTheServersCount) {
    begin(3);
    cloudCount_ = {true, 0};
    runTask(model_->loadClaims());
    EXPECT_TRUE(model_->showsNotSyncedBanner());
    republished_ = {false, 0};
    runTask(model_->republish());
    EXPECT_EQ(toasts_.takeLast(), "-Still not sent — check this device is online and try again");
    EXPECT_FALSE(model_->cloudCounters());
    EXPECT_FALSE(model_->showsNotSyncedBanner());
    republished_ = {true, 3};
    runTask(model_->republish());
    EXPECT_EQ(toasts_.takeLast(), "+Your other tills have it now");
    EXPECT_EQ(model_->cloudCounters(), 3);
    EXPECT_FALSE(model_->countersBusy());

    cloudCount_ = {false, 0};  // offline: no banner
    runTask(model_->loadClaims());
    EXPECT_FALSE(model_->showsNotSyncedBanner());
}

// Losing the counter is not a failed load: the claims and device id are still filled in, the
// cached identity is invalidated once, and the user is told to choose again.
TEST_F(BillingCountersModelTest, ALoadThatFindsTheCounterTakenDropsIt) {
    begin(3, "2");
    cloudClaims_ = {claim("2", "other")};
    dropped_ = true;
    runTask(model_->loadClaims());
    EXPECT_EQ(invalidated_, 1);
    EXPECT_EQ(toasts_, QStringList{"-Another device has taken this counter — set this device again"});
    EXPECT_TRUE(model_->claimsLoaded());
    EXPECT_EQ(model_->deviceId(), "me");
}

TEST_F(BillingCountersModelTest, AssignTakesOverAfterAskingAndRefusesToLeaveAnOpenShift) {
    begin(3, "1");
    cloudClaims_ = {claim("3", "t2", "Bar till")};
    runTask(model_->loadClaims());

    // An open shift on the counter being left stops the move before the assign service is called,
    // hence the empty assigns_.
    leaving_ = "1";
    runTask(model_->assign("3"));
    EXPECT_EQ(toasts_.takeLast(), "-Close Counter 1's shift first — this device is still billing into it");
    EXPECT_TRUE(assigns_.isEmpty());
    EXPECT_FALSE(model_->assigning());

    leaving_.clear();
    heldByOther_ = true;
    confirm_ = false;
    // The plain try comes first and its refusal brings up the question. Declining ends the flow
    // with no toast and no forced try.
    runTask(model_->assign("3"));
    EXPECT_EQ(dialogs_.takeLast(), "Counter 3 is already taken");
    EXPECT_EQ(assigns_, QStringList{"3"});
    EXPECT_TRUE(toasts_.isEmpty());

    confirm_ = true;
    const int loads = claimLoads_;
    runTask(model_->assign("3"));
    // The first "3" is left from the declined attempt; this run added a plain try and then the
    // take-over.
    EXPECT_EQ(assigns_, (QStringList{"3", "3", "3!"}));
    EXPECT_EQ(seeded_, QStringList{"3"});
    // Seeding and invalidation follow a successful assignment, so the two earlier attempts added
    // nothing to either count.
    EXPECT_EQ(invalidated_, 1);
    EXPECT_EQ(toasts_.takeLast(), "+This device is Counter 3");
    EXPECT_EQ(claimLoads_, loads + 1);

    // heldByOther_ is still set, so neither kind of try can succeed now and the service's own
    // message reaches the toast.
    takeOverWorks_ = false;
    runTask(model_->assign("2"));
    EXPECT_EQ(toasts_.takeLast(), "-Could not set this device to Counter 2");
    EXPECT_FALSE(model_->assigning());
}

// With nothing held and the answers set to yes, both calls would otherwise go through; the closed
// screen alone keeps the count at 3 and the counter unseeded.
TEST_F(BillingCountersModelTest, AClosedScreenEndsTheFlowSilently) {
    begin(3);
    shown_ = false;
    runTask(model_->assign("2"));
    runTask(model_->setCounters(5));
    EXPECT_TRUE(toasts_.isEmpty());
    EXPECT_EQ(storedCount(), 3);
    EXPECT_TRUE(seeded_.isEmpty());
}

}  // namespace

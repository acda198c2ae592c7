/*
 * Checks the kitchen order settings page at two levels: the pure functions that word its messages,
 * and the page itself with a scripted server call. Clearing old orders takes two calls, a dry run
 * whose counts fill the question and an apply after the confirmation, and FakeCall records which
 * of them were made. A test sets the fake's answers before it clicks, and can hold a call at a
 * gate to look at the progress dialog in between. The page tests also cover who sees the clear
 * button, how the switches are stored and what happens when the page closes midway.
 */
#include "core/region/region_config.h"
#include "core/router/route_session.h"
#include "features/settings/kitchen_orders_call.h"
#include "features/settings/kot_settings_model.h"
#include "features/settings/kot_settings_screen.h"
#include "page_fixture.h"

#include <QLabel>

namespace {

using namespace features::settings;

// Values are doubles so that one helper serves both the counts and the fractional amount. A key
// left out stays absent from the map, as in a server result without it.
QVariantMap counts(std::initializer_list<std::pair<const char *, double>> values) {
    QVariantMap map;
    for (const auto &[key, value] : values) map.insert(QString::fromLatin1(key), value);
    return map;
}

// The reasons follow a fixed order, not that of the input: the last case gives the fresh sibling
// first, yet it is named last. A zero count is left out, as with its delivery orders, and the
// reasons need not add up to the scanned number (4 + 2 + 1 of 9).
TEST(KotSettingsModel, NothingToClearExplainsWhyInOrder) {
    struct Case {
        QVariantMap result;
        const char *text;
    } cases[] = {
        {{}, "Nothing to clear — no order is older than 24 hours."},
        {counts({{"scanned", 1}}), "Nothing to clear. Checked 1 older order."},
        {counts({{"scanned", 3}, {"skippedHeld", 2}, {"skippedDelivery", 1}}),
         "Nothing to clear. Checked 3 older orders: 2 waiting to be paid, 1 out for delivery."},
        {counts({{"scanned", 9},
                 {"skippedFreshSibling", 1},
                 {"skippedAwaitingBill", 2},
                 {"skippedAlreadyClosed", 4},
                 {"skippedDelivery", 0}}),
         "Nothing to clear. Checked 9 older orders: 4 already done, 2 waiting for a bill, 1 on a table still in use."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nothingToClearText(StaleOrderCounts::fromResult(c.result)), QString::fromUtf8(c.text)) << c.text;
}

TEST(KotSettingsModel, ConfirmationCountsBulletsAndWhatStays) {
    // With a total but no paid or unbilled count there are no bullets, and a line about the tables
    // takes their place. notCleared stays unset because nothing was skipped.
    const StaleClearConfirmation one =
        staleClearConfirmation(StaleOrderCounts::fromResult(counts({{"total", 1}})), RegionConfig::india());
    EXPECT_EQ(one.lines,
              QStringList({"1 order older than 24 hours will be closed out.", "Their tables will show free again."}));
    EXPECT_EQ(one.confirmLabel, "Clear 1");
    EXPECT_FALSE(one.notCleared);
    EXPECT_EQ(closingOrdersText(1), "Closing 1 order…");

    // The paid and unbilled orders make up the total, 3 + 2 = 5. The skipped ones are not part of
    // it and appear only in the separate text below.
    const auto many = StaleOrderCounts::fromResult(counts({{"total", 5},
                                                           {"paid", 3},
                                                           {"unbilled", 2},
                                                           {"unbilledValue", 1234.6},
                                                           {"skippedHeld", 1},
                                                           {"skippedDelivery", 2},
                                                           {"skippedAwaitingBill", 1},
                                                           {"skippedFreshSibling", 3}}));
    const StaleClearConfirmation in = staleClearConfirmation(many, RegionConfig::india());
    EXPECT_EQ(in.lines[0], "5 orders older than 24 hours will be closed out.");
    EXPECT_EQ(in.lines[1], "• 3 already billed — their bills are NOT touched.");
    EXPECT_EQ(in.lines[2],
              "• 2 never billed (about ₹1,235) — closed with no bill, so this will not appear in any report.");
    EXPECT_EQ(in.notCleared,
              "Not cleared: 1 held parcel payment, 2 delivery orders, 1 waiting for a bill, 3 on a table "
              "that is still busy.");
    // Grouped like every amount on screen, no decimals, halves away from zero.
    const auto big = StaleOrderCounts::fromResult(counts({{"total", 2}, {"unbilled", 2}, {"unbilledValue", 12345.5}}));
    // No order is paid here, so that bullet is missing and the unbilled one moves up to index 1.
    // The amount 12345.5 rounds up to 12,346, and the currency comes from the region passed in.
    EXPECT_TRUE(staleClearConfirmation(big, RegionConfig::uae()).lines[1].contains("about AED 12,346)"));
}

TEST(KotSettingsModel, ResultAndToastTexts) {
    // Closing fewer than the dry run counted is not an error; the text asks for another tap to
    // finish.
    EXPECT_EQ(clearedOrdersText(7, 10), "Closed 7 of 10. Tap again to finish the rest.");
    EXPECT_EQ(clearedOrdersText(1, 1), "Closed 1 old order.");
    EXPECT_EQ(clearedOrdersText(4, 4), "Closed 4 old orders.");
    // An empty error still gives a complete sentence.
    EXPECT_EQ(couldNotClearText(""), "Could not clear: unknown error");
    EXPECT_EQ(couldNotClearText("internal — boom"), "Could not clear: internal — boom");
    EXPECT_EQ(kotSwitchToast("autoPrint", true), "Auto-print KOT ON");
    EXPECT_EQ(kotSwitchToast("splitKot", false), "Counter-wise KOT OFF");
    EXPECT_EQ(kotSwitchToast("kitchenDisplay", false), "Kitchen Display OFF");
    EXPECT_EQ(kotSwitchToast("parcelPreBill", true), "Pre-bill ON");
}

// The server call held at each step until the test answers it.
struct FakeCall {
    // Holds the apply flag of each call in order: false for a dry run, true for the real clearing.
    std::vector<bool> applies;
    // An unset answer makes that call fail with the error text. An empty map is different: a
    // successful answer that counts nothing.
    std::optional<QVariantMap> dryRun, applied;
    QString error;
    testing_support::Gate gate;
    bool hold = false;

    // The returned function keeps a pointer to this object, so the fake has to outlive the
    // container that holds the call.
    StaleKitchenOrdersCall call() {
        return {[this](bool apply) -> QCoro::Task<utils::Result<QVariantMap>> {
            // Recorded before the gate, so a call counts as made even while it is held.
            applies.push_back(apply);
            if (hold) co_await gate.wait();
            // The answer is picked only after the gate opens, so a test may still change it while
            // the call waits.
            const std::optional<QVariantMap> counts = apply ? applied : dryRun;
            if (counts) co_return *counts;
            co_return staleClearFailure(apply, error);
        }};
    }
};

class KotScreenTest : public settings_test::PageFixture {
protected:
    // Replaces the signed-in session with one of the given role, and the server call with the
    // fake. The overrides have to be in place before the page is built.
    void startAs(const QString &role, RestaurantSettings record = RestaurantSettings{.restaurantName = "Spice"}) {
        AuthSession session;
        session.role = role;
        start(std::move(record), {routeSessionProvider.overrideWithValue(std::optional<AuthSession>(session)),
                                  staleKitchenOrdersCallProvider.overrideWithValue(fake_.call())});
        page_ = show(new KotSettingsScreen(*container_));
    }
    // A row that was never created and one that is merely hidden both count as not visible.
    bool visible(const QString &name) {
        QWidget *w = find(name);
        return w && w->isVisible();
    }
    // Gives an empty string once the dialog is hidden, even if its label still exists.
    QString progressText() {
        auto *label = find<QLabel>("progressDialog.text");
        return label && label->isVisible() ? label->text() : QString();
    }
    FakeCall fake_;
    KotSettingsScreen *page_ = nullptr;
};

TEST_F(KotScreenTest, OnlyTheOwnerSeesClearOldKitchenOrders) {
    for (const char *role : {"manager", "cashier"}) {
        startAs(role);
        EXPECT_FALSE(visible("kotSettings.clearStale")) << role;
        for (const char *row : {"kotSettings.autoPrint", "kotSettings.splitKot", "kotSettings.kitchenDisplay",
                                "kotSettings.parcelPreBill"})
            EXPECT_TRUE(visible(row)) << row;
        // Ends this role's window and container before the next role starts; the test framework
        // calls TearDown once more at the end.
        TearDown();
    }
    startAs("admin");
    EXPECT_TRUE(visible("kotSettings.clearStale"));
}

TEST_F(KotScreenTest, SwitchesStoreAtOnceAndSayWhatChanged) {
    startAs("admin");
    // The display starts switched on, so the first click turns it off and clears its time stamp.
    // The second click must set the stamp again.
    click("kotSettings.kitchenDisplay.switch");
    EXPECT_FALSE(stored()->kitchenDisplayEnabled);
    EXPECT_FALSE(stored()->kitchenDisplayEnabledAt);
    EXPECT_EQ(snackText(), "Kitchen Display OFF");
    click("kotSettings.kitchenDisplay.switch");
    EXPECT_TRUE(stored()->kitchenDisplayEnabled);
    EXPECT_TRUE(stored()->kitchenDisplayEnabledAt);
    click("kotSettings.splitKot.switch");
    EXPECT_TRUE(stored()->splitKotByStation);
    EXPECT_EQ(snackText(), "Counter-wise KOT ON");
    click("kotSettings.autoPrint.switch");
    click("kotSettings.parcelPreBill.switch");
    EXPECT_FALSE(stored()->autoPrintKot);
    EXPECT_FALSE(stored()->parcelPreBill);
    // Two switches were clicked in a row, and the snack shows the message of the latest.
    EXPECT_EQ(snackText(), "Pre-bill OFF");
}

TEST_F(KotScreenTest, DryRunConfirmAndClear) {
    fake_.dryRun = counts({{"total", 10}, {"paid", 8}, {"unbilled", 2}, {"unbilledValue", 1234.6}, {"scanned", 12}});
    fake_.applied = counts({{"total", 7}});
    // Holding the calls keeps the progress dialog on screen long enough to read its text.
    fake_.hold = true;
    startAs("admin");
    click("kotSettings.clearStale");
    EXPECT_EQ(progressText(), "Checking…");
    fake_.gate.release();
    settle();
    EXPECT_EQ(find<QLabel>("staleOrders.line2")->text(),
              "• 2 never billed (about ₹1,235) — closed with no bill, so this will not appear in any report.");
    // A new gate holds the second call as well, so that the text shown while orders are being
    // closed can be checked.
    fake_.gate = {};
    click("staleOrders.confirm");
    EXPECT_EQ(progressText(), "Closing 10 orders…");
    fake_.gate.release();
    settle();
    EXPECT_EQ(fake_.applies, (std::vector<bool>{false, true}));
    EXPECT_EQ(overlays(), 0);
    // The 10 comes from the dry run and the 7 from the apply, so the page must carry the first
    // count through to the end.
    EXPECT_EQ(snackText(), "Closed 7 of 10. Tap again to finish the rest.");
}

TEST_F(KotScreenTest, CancelSendsNothingMore) {
    fake_.dryRun = counts({{"total", 1}});
    startAs("admin");
    click("kotSettings.clearStale");
    EXPECT_EQ(find<QLabel>("staleOrders.line0")->text(), "1 order older than 24 hours will be closed out.");
    click("staleOrders.cancel");
    // Cancelling leaves the dry run as the only call made, and no message appears.
    EXPECT_EQ(fake_.applies, std::vector<bool>{false});
    EXPECT_EQ(snackText(), "");
}

TEST_F(KotScreenTest, FailuresAndEmptyRunsShowTheirTexts) {
    // No dry run answer is set, so the first call fails and its error text is shown as it is.
    fake_.error = "unavailable — server down";
    startAs("admin");
    click("kotSettings.clearStale");
    EXPECT_EQ(snackText(), "Could not clear: unavailable — server down");
    EXPECT_EQ(overlays(), 0);

    snacks().clear();
    fake_.dryRun = QVariantMap();
    click("kotSettings.clearStale");
    EXPECT_EQ(snackText(), "Nothing to clear — no order is older than 24 hours.");

    snacks().clear();
    // The dry run now succeeds, but applied is still unset, so the confirmed call fails. The same
    // error gives another message at this step, one that says nothing was cleared.
    fake_.dryRun = counts({{"total", 2}});
    click("kotSettings.clearStale");
    click("staleOrders.confirm");
    EXPECT_EQ(snackText(), "Could not reach the server. Nothing was cleared.");
}

// The page closed during the dry run: the progress dialog still closes and the answer still
// shows, but no question is asked.
TEST_F(KotScreenTest, AClosedPageStillEndsTheFlowButAsksNothing) {
    // A total of 3 would normally bring up the question, so its absence below is due to the closed
    // page.
    fake_.dryRun = counts({{"total", 3}});
    fake_.hold = true;
    startAs("admin");
    click("kotSettings.clearStale");
    // Deleted while the call is still held, so the flow resumes after its page is gone and must
    // not touch it.
    delete page_;
    fake_.gate.release();
    settle();
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(find("staleOrders"), nullptr);

    // The second round has nothing to clear, and this answer is a plain snack that does not need
    // the page.
    fake_.dryRun = QVariantMap();
    fake_.gate = {};
    page_ = show(new KotSettingsScreen(*container_));
    click("kotSettings.clearStale");
    delete page_;
    fake_.gate.release();
    settle();
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(snackText(), "Nothing to clear — no order is older than 24 hours.");
}

}  // namespace

// "Clear old kitchen orders" on the KOT page against the real server function on the embedded
// cloud: the dry run's question, the apply, and the orders it closes.
#include "cloud/auth/device_fixture.h"
#include "core/firebase/firebase_service.h"
#include "support/test_device.h"
#include "core/firebase/services/client_services.h"
#include "core/router/route_session.h"
#include "core/state/provider_container.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/kot_settings_screen.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

namespace {

using namespace features::settings;
using testing_support::drainEvents;

// The fixture sets the clock to 2026-12-17 20:00, so kOld lies 54.5 hours back and kFresh 10 hours
// 45 minutes back. They fall on either side of the 24-hour limit that the page's texts name.
const QString kOld = QStringLiteral("2026-12-15T13:30:00.000");
const QString kFresh = QStringLiteral("2026-12-17T09:15:00.000");
const QString kOrders = QStringLiteral("restaurants/own1/waiter_orders/");

// The price is for one dish and each add-on's price is per dish too, which the expected unbilled
// amount below relies on.
QVariantMap line(double price, int quantity, const QVariantList &addOns = {}) {
    return {{"name", "Dish"}, {"price", price}, {"quantity", quantity}, {"addOns", addOns}};
}

// Runs the real page against the embedded cloud: the constructor signs a till in as own1 and
// points the app's global cloud services at it, and the destructor undoes this in reverse.
class KotClearOnEngine : public device_testing::EmbeddedCloud, protected testing_support::ScreenHarness {
protected:
    testing_support::TestDevice deviceSession{QVariantMap{{QStringLiteral("uid"), QStringLiteral("own1")}}};
    KotClearOnEngine() : till(device(QStringLiteral("till"))) {
        // The clock moves before anything is signed in or stored, so every later step sees the
        // same evening.
        clock->setNowMicros(DateTime::local(2026, 12, 17, 20).microsecondsSinceEpoch());
        testing_support::runTask(till.auth->signInWithCustomToken(services.auth().mintCustomToken("own1", {})));
        drainEvents();
        FirebaseService::resetForTests();
        // The page reaches the cloud through global services, so they must point at this till
        // before the container and the page exist.
        cloud::Firestore::setInstance(till.db);
        firebase::connectCloudServices(till.functions, till.auth, till.files);

        AuthSession session;
        session.uid = QStringLiteral("own1");
        session.role = QStringLiteral("admin");
        // Stored before the container is built, so the settings are already there when the page
        // first reads them.
        testing_support::runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"),
                                                                    RestaurantSettings{.restaurantName = "Spice"}));
        // The session is overridden with the admin role because the clear button is shown to that
        // role alone.
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{routeSessionProvider.overrideWithValue(std::optional<AuthSession>(session))});
        settleRounds(10);  // the embedded cloud answers over several turns
        show(new KotSettingsScreen(*container));
    }
    // The window closes first because the page holds a reference to the container. Work still
    // under way then gets ten rounds to finish before the container and the global services go.
    ~KotClearOnEngine() override {
        closeWindow();
        settle(10);
        container.reset();
        firebase::connectCloudServices(nullptr, nullptr, nullptr);
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
        FirebaseService::resetForTests();
    }

    // Starts from an old, placed dining order with one line worth 10. Fields given by the caller
    // replace the defaults of the same name, so each test order states only what makes it
    // different.
    void order(const QString &id, const QVariantMap &fields) {
        QVariantMap data{{"id", id},          {"status", "placed"}, {"orderType", "Dining"},
                         {"createdAt", kOld}, {"updatedAt", kOld},  {"items", QVariantList{line(10, 1)}}};
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) data.insert(it.key(), it.value());
        put(kOrders + id, data);
    }
    // Reads the document from the server side, not from the page; a missing order gives an empty
    // string.
    QString status(const QString &id) {
        return stored(kOrders + id).value_or(QVariantMap()).value("status").toString();
    }
    device_testing::Device till;
    testing_support::LocalBoxes boxes;
    std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(KotClearOnEngine, DryRunAsksWithTheServersCountsAndApplyClosesTheOrders) {
    order("paid", {{"status", "served"}, {"tableNumber", 3}, {"billNumber", "B-7"}});
    // Worth (100 + 10) × 2 = 220, since the add-on counts once per dish. With the 50.5 of the
    // counter order that makes 270.5, shown as ₹271.
    order("table", {{"tableNumber", 5},
                    {"seatNumber", 2},
                    {"items", QVariantList{line(100, 2, {QVariantMap{{"name", "Cheese"}, {"price", 10}}})}}});
    order("counter", {{"orderType", "Parcel"}, {"items", QVariantList{line(50.5, 1)}}});
    // Just as old as the others, but its payment is awaited, so it is reported as not cleared and
    // keeps its status.
    order("held", {{"status", "awaitingPayment"}, {"orderType", "Parcel"}});
    order("fresh", {{"tableNumber", 6}, {"createdAt", kFresh}, {"updatedAt", kFresh}});

    click("kotSettings.clearStale");
    ASSERT_NE(shown("staleOrders"), nullptr);
    EXPECT_EQ(text("staleOrders.line0"), "3 orders older than 24 hours will be closed out.");
    EXPECT_EQ(text("staleOrders.line1"), "• 1 already billed — their bills are NOT touched.");
    EXPECT_EQ(text("staleOrders.line2"),
              "• 2 never billed (about ₹271) — closed with no bill, so this will not appear in any report.");
    EXPECT_EQ(text("staleOrders.notCleared"), "Not cleared: 1 held parcel payment.");
    EXPECT_EQ(shown<QAbstractButton>("staleOrders.confirm")->text(), "Clear 3");
    // The question rests on a dry run, so no order may be closed before the confirm button is
    // pressed.
    for (const char *id : {"paid", "table", "counter"}) EXPECT_NE(status(id), "completed") << id;

    click("staleOrders.confirm");
    // The server answers over several event loop turns, so this polls until a snack shows and
    // gives up after 50 rounds.
    for (int i = 0; i < 50 && snackText().isEmpty(); ++i) settle(10);
    EXPECT_EQ(snackText(), "Closed 3 old orders.");
    EXPECT_EQ(overlays(), 0);
    for (const char *id : {"paid", "table", "counter"}) {
        EXPECT_EQ(status(id), "completed") << id;
        EXPECT_EQ(stored(kOrders + id)->value("clearedAsStale"), QVariant(true)) << id;
    }
    EXPECT_EQ(status("held"), "awaitingPayment");
    EXPECT_EQ(status("fresh"), "placed");

    // Run again: nothing is left to clear.
    snacks().clear();
    // The snack was emptied first, because the loop below stops at any text and would otherwise
    // accept the message of the first run.
    click("kotSettings.clearStale");
    for (int i = 0; i < 50 && snackText().isEmpty(); ++i) settle(10);
    // Only the start is compared, so the test does not depend on how many orders the server looked
    // at.
    EXPECT_TRUE(snackText().startsWith("Nothing to clear. Checked ")) << snackText().toStdString();
}

}  // namespace

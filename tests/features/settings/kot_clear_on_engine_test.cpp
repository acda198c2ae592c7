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

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

namespace {

using namespace features::settings;
using testing_support::drainEvents;

const QString kOld = QStringLiteral("2026-12-15T13:30:00.000");
const QString kFresh = QStringLiteral("2026-12-17T09:15:00.000");
const QString kOrders = QStringLiteral("restaurants/own1/waiter_orders/");

QVariantMap line(double price, int quantity, const QVariantList &addOns = {}) {
    return {{"name", "Dish"}, {"price", price}, {"quantity", quantity}, {"addOns", addOns}};
}

class KotClearOnEngine : public device_testing::EmbeddedCloud {
protected:
    testing_support::TestDevice deviceSession{QVariantMap{{QStringLiteral("uid"), QStringLiteral("own1")}}};
    KotClearOnEngine() : till(device(QStringLiteral("till"))) {
        clock->setNowMicros(DateTime::local(2026, 12, 17, 20).microsecondsSinceEpoch());
        testing_support::runTask(till.auth->signInWithCustomToken(services.auth().mintCustomToken("own1", {})));
        drainEvents();
        FirebaseService::resetForTests();
        cloud::Firestore::setInstance(till.db);
        firebase::connectCloudServices(till.functions, till.auth, till.files);

        AuthSession session;
        session.uid = QStringLiteral("own1");
        session.role = QStringLiteral("admin");
        testing_support::runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"),
                                                                    RestaurantSettings{.restaurantName = "Spice"}));
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{routeSessionProvider.overrideWithValue(std::optional<AuthSession>(session))});
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        snacks = new SnackBarHost(window.get());
        auto *page = new KotSettingsScreen(*container, window.get());
        page->resize(window->size());
        window->show();
        settle();
    }
    ~KotClearOnEngine() override {
        window.reset();
        settle();
        container.reset();
        firebase::connectCloudServices(nullptr, nullptr, nullptr);
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
        FirebaseService::resetForTests();
    }

    void order(const QString &id, const QVariantMap &fields) {
        QVariantMap data{{"id", id},          {"status", "placed"}, {"orderType", "Dining"},
                         {"createdAt", kOld}, {"updatedAt", kOld},  {"items", QVariantList{line(10, 1)}}};
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) data.insert(it.key(), it.value());
        put(kOrders + id, data);
    }
    QString status(const QString &id) {
        return stored(kOrders + id).value_or(QVariantMap()).value("status").toString();
    }
    static void settle() {
        for (int i = 0; i < 10; ++i) {
            drainEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    template <typename W = QWidget>
    W *find(const QString &name) {
        for (W *w : window->findChildren<W *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QString text(const QString &name) {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        settle();
    }
    QString snackText() const { return snacks->isShowing() ? snacks->bar()->textLabel()->text() : QString(); }

    device_testing::Device till;
    testing_support::LocalBoxes boxes;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    SnackBarHost *snacks = nullptr;
};

TEST_F(KotClearOnEngine, DryRunAsksWithTheServersCountsAndApplyClosesTheOrders) {
    order("paid", {{"status", "served"}, {"tableNumber", 3}, {"billNumber", "B-7"}});
    order("table", {{"tableNumber", 5},
                    {"seatNumber", 2},
                    {"items", QVariantList{line(100, 2, {QVariantMap{{"name", "Cheese"}, {"price", 10}}})}}});
    order("counter", {{"orderType", "Parcel"}, {"items", QVariantList{line(50.5, 1)}}});
    order("held", {{"status", "awaitingPayment"}, {"orderType", "Parcel"}});
    order("fresh", {{"tableNumber", 6}, {"createdAt", kFresh}, {"updatedAt", kFresh}});

    click("kotSettings.clearStale");
    ASSERT_NE(find("staleOrders"), nullptr);
    EXPECT_EQ(text("staleOrders.line0"), "3 orders older than 24 hours will be closed out.");
    EXPECT_EQ(text("staleOrders.line1"), "• 1 already billed — their bills are NOT touched.");
    EXPECT_EQ(text("staleOrders.line2"),
              "• 2 never billed (about ₹271) — closed with no bill, so this will not appear in any report.");
    EXPECT_EQ(text("staleOrders.notCleared"), "Not cleared: 1 held parcel payment.");
    EXPECT_EQ(find<QAbstractButton>("staleOrders.confirm")->text(), "Clear 3");
    for (const char *id : {"paid", "table", "counter"}) EXPECT_NE(status(id), "completed") << id;

    click("staleOrders.confirm");
    for (int i = 0; i < 50 && snackText().isEmpty(); ++i) settle();
    EXPECT_EQ(snackText(), "Closed 3 old orders.");
    EXPECT_EQ(window->findChild<OverlayHost *>() ? window->findChild<OverlayHost *>()->depth() : 0, 0);
    for (const char *id : {"paid", "table", "counter"}) {
        EXPECT_EQ(status(id), "completed") << id;
        EXPECT_EQ(stored(kOrders + id)->value("clearedAsStale"), QVariant(true)) << id;
    }
    EXPECT_EQ(status("held"), "awaitingPayment");
    EXPECT_EQ(status("fresh"), "placed");

    // Run again: nothing is left to clear.
    snacks->clear();
    click("kotSettings.clearStale");
    for (int i = 0; i < 50 && snackText().isEmpty(); ++i) settle();
    EXPECT_TRUE(snackText().startsWith("Nothing to clear. Checked ")) << snackText().toStdString();
}

}  // namespace

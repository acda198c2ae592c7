// The kitchen's request on two desks' Stock Requests pages over one cloud: opening the pages,
// the list arriving and moving, keys and the passing time answer nothing; only a tap on Fulfil
// does, and the other desk then shows it answered.
#include "features/inventory/inventory_providers.h"
#include "features/inventory/inventory_requests_screen.h"
#include "features/inventory/request_actions.h"

#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"
#include "support/signed_in_container.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace features::inventory;

namespace {

const QString kRequests = QStringLiteral("restaurants/u1/inventory_requests/");

// One desk: its own cloud client, provider container and window with the requests page.
struct Desk {
    testing_support::EngineDevice device;
    std::unique_ptr<state::ProviderContainer> state;
    std::unique_ptr<testing_support::ScreenHarness> screens;
    InventoryRequestsScreen *page = nullptr;
};

class RequestsOnTwoDesks : public testing_support::EngineWorld {
protected:
    RequestsOnTwoDesks() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        kitchen = device();
        use(kitchen);
        FirebaseService::setStore(&gateway);
        run(DatabaseService::settingsBox().put(box::Key("restaurant_settings"),
                                               RestaurantSettings{.restaurantName = "Spice"}));
    }
    ~RequestsOnTwoDesks() override {
        for (Desk *desk : {&phone, &till}) desk->screens.reset();
        settle();
        for (Desk *desk : {&phone, &till}) desk->state.reset();
        FirebaseService::setStore(nullptr);
    }

    InventoryItem tomato() {
        InventoryItem i;
        i.id = QStringLiteral("tomato");
        i.name = QStringLiteral("Tomato");
        i.unit = QStringLiteral("kg");
        i.quantity = 10;
        i.costRate = 40;
        return i;
    }
    // The kitchen sends a request through its own screen's path; its id.
    QString kitchenAsks(double qty) {
        use(kitchen);
        state::ProviderContainer kitchenState;
        if (kitchenState.read(inventoryItemsProvider).empty())
            run(kitchenState.notifier(inventoryItemsProvider).addItem(tomato()));
        const utils::Result<QString> sent =
            run(sendKitchenRequests(kitchenState, {{QStringLiteral("tomato"), qty}}, QStringLiteral("Ravi")));
        EXPECT_EQ(sent.valueOr(QString()), QStringLiteral("1 request(s) sent to owner"));
        settle();
        const cloud::QuerySnapshot all =
            run(kitchen.db.collection(QStringLiteral("restaurants/u1/inventory_requests")).get(cloud::Source::Server));
        QString newest;
        for (const auto &doc : all.docs())
            if (doc.data().value("qty").toDouble() == qty) newest = doc.id();
        return newest;
    }
    void open(Desk &desk, QSize size) {
        desk.device = device();
        use(desk.device);
        desk.state = testing_support::containerSignedInAs(QStringLiteral("owner"));
        desk.screens = std::make_unique<testing_support::ScreenHarness>(size);
        desk.page = desk.screens->show(new InventoryRequestsScreen(*desk.state, &desk.screens->window()));
        settle();
    }
    static AppButton *button(const Desk &desk, const QString &name) {
        for (AppButton *b : desk.screens->window().findChildren<AppButton *>(name))
            if (b->isVisible()) return b;
        return nullptr;
    }
    QString status(const QString &id) { return EngineWorld::stored(kRequests + id)->value("status").toString(); }
    // A key pressed and released where the desk's window has its focus (a scanner's Enter, a Tab).
    static void key(const Desk &desk, int code) {
        QWidget &window = desk.screens->window();
        QWidget *to = window.focusWidget() ? window.focusWidget() : &window;
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, Qt::NoModifier);
            QApplication::sendEvent(to, &event);
        }
        testing_support::drainEvents();
    }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice kitchen;
    Desk phone;
    Desk till;
};

TEST_F(RequestsOnTwoDesks, APendingRequestStaysPendingUntilAFulfilTap) {
    const QString first = kitchenAsks(2);
    ASSERT_FALSE(first.isEmpty());
    open(phone, QSize(393, 851));
    open(till, QSize(1366, 768));
    advance(1000);
    const QString fulfil = QStringLiteral("stockRequests.card.%1.fulfil").arg(first);
    ASSERT_TRUE(button(phone, fulfil)) << "the phone shows the request";
    ASSERT_TRUE(button(till, fulfil)) << "the till shows the request";

    // A second request arrives and stands before the first (newest first): the first card moves.
    const QString second = kitchenAsks(3);
    advance(1000);
    // Keys with no one at the card, and time passing with both pages open.
    for (const Desk *desk : {&phone, &till})
        for (int code : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Return}) key(*desk, code);
    for (int i = 0; i < 10; ++i) advance(1000);
    EXPECT_EQ(status(first), QStringLiteral("pending"));
    EXPECT_EQ(status(second), QStringLiteral("pending"));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("claimInventoryRequest")).isEmpty());
    for (const Desk *desk : {&phone, &till}) {
        AppButton *shown = button(*desk, fulfil);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isEnabled());
        EXPECT_FALSE(shown->isLoading());
    }

    // The till's tap answers it; the phone shows it answered and can no longer take stock out.
    use(till.device);
    button(till, fulfil)->click();
    advance(1000);
    EXPECT_EQ(status(first), QStringLiteral("fulfilled"));
    EXPECT_EQ(status(second), QStringLiteral("pending"));
    EXPECT_EQ(button(phone, fulfil), nullptr);
    EXPECT_TRUE(button(phone, QStringLiteral("stockRequests.card.%1.fulfil").arg(second)));
}

TEST_F(RequestsOnTwoDesks, AFingerOnAFulfilWhileTheListMovesAnswersNothing) {
    const QString first = kitchenAsks(2);
    open(phone, QSize(393, 851));
    advance(1000);
    AppButton *under = button(phone, QStringLiteral("stockRequests.card.%1.fulfil").arg(first));
    ASSERT_TRUE(under);
    // The finger comes down on the first request's Fulfil; a newer request then takes the top
    // card's place, so the finger lifts over the new card's Fulfil.
    const QPoint at = under->mapTo(&phone.screens->window(), under->rect().center());
    QTest::mousePress(phone.screens->window().windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    const QString second = kitchenAsks(3);
    use(phone.device);
    advance(1000);
    AppButton *nowUnder = button(phone, QStringLiteral("stockRequests.card.%1.fulfil").arg(second));
    ASSERT_TRUE(nowUnder);
    ASSERT_EQ(nowUnder->mapTo(&phone.screens->window(), nowUnder->rect().center()), at);
    QTest::mouseRelease(phone.screens->window().windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    advance(3000);
    EXPECT_EQ(status(first), QStringLiteral("pending"));
    EXPECT_EQ(status(second), QStringLiteral("pending"));

    // A whole tap where the finger is now answers the card shown there.
    QTest::mouseClick(phone.screens->window().windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    advance(1000);
    EXPECT_EQ(status(second), QStringLiteral("fulfilled"));
    EXPECT_EQ(status(first), QStringLiteral("pending"));
}

}  // namespace

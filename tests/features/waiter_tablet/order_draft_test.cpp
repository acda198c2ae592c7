/*
 * Follows an order from the cart to the kitchen: buildWaiterOrder turns an OrderDraft into the
 * stored document, reviewTexts words the review, confirmOrder writes through an OrderGateway, and
 * applySentOrder resets the cart state after a successful write. The gateway is a set of functions
 * that the tests fill in, so nothing leaves the process. The cases start from the same draft() and
 * the same kNow and change just the fields they are about, so an edit to either helper moves the
 * expected prices, totals and ids.
 */
#include "core/utils/clock.h"
#include "features/waiter/order/waiter_order_service.h"
#include "features/waiter_tablet/taking/cart_confirm.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/order_draft.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace features::waiter_tablet;
using testing_support::runTask;

namespace {

// Fixed, because the order id is built from its milliseconds.
const DateTime kNow = DateTime::local(2026, 3, 5, 20, 15, 0);

// Only "Full" has a parcel price of its own, which the parcel case relies on to tell 270 from 250.
MenuItem curry() {
    MenuItem m;
    m.id = "c";
    m.name = "Curry";
    m.price = 150;
    m.categoryId = "mains";
    m.variations = {MenuVariation{.name = "Half", .price = 150}, MenuVariation{.name = "Full", .price = 250, .parcelPrice = 270}};
    return m;
}

WaiterOrder open(const QString &id, int64_t table, int64_t seat, OrderStatus status, const DateTime &created,
                 std::optional<QString> number = std::nullopt) {
    WaiterOrder o;
    o.id = id;
    o.tableNumber = table;
    o.seatNumber = seat;
    o.status = status;
    o.createdAt = created;
    o.orderNumber = number;
    return o;
}

// Two cart lines with different fates. The curry is found in the menu, so its price and station
// can be looked up, while "gone" matches no menu item and has only what the cart stored. Together
// they make 3 pieces and 2 × 250 + 77 = 577. The counter name is padded on purpose, to show that
// it gets trimmed.
OrderDraft draft() {
    OrderDraft d;
    d.table = 2;
    d.seat = 1;
    d.cart = {CartItem{.menuItemId = "c", .name = "Curry", .price = 250, .quantity = 2, .note = "less spicy",
                       .variationName = "Full"},
              CartItem{.menuItemId = "gone", .name = "Old Special", .price = 77, .quantity = 1}};
    d.menu = {curry()};
    d.categories = {Category{.id = "mains", .name = "Mains", .counter = QStringLiteral("  Tandoor ")}};
    d.waiter = StaffMember{.id = "w7", .name = "Ravi Kumar"};
    return d;
}

}  // namespace

TEST(WaiterOrderDraft, DocumentCarriesPricesStationsAndWaiter) {
    const WaiterOrder order = buildWaiterOrder(draft(), "owner-uid", kNow);
    EXPECT_EQ(order.id, QStringLiteral("WO-%1").arg(kNow.millisecondsSinceEpoch()));
    EXPECT_EQ(order.restaurantId, "owner-uid");
    EXPECT_EQ(order.status, OrderStatus::placed);
    EXPECT_EQ(order.orderType, "Dining");
    EXPECT_EQ(order.waiterName, "Ravi Kumar");
    EXPECT_EQ(order.waiterId, "w7");
    ASSERT_EQ(order.items.size(), 2u);
    EXPECT_EQ(order.items[0].name, "Curry") << "the plain name; the size stays apart";
    EXPECT_EQ(order.items[0].variationName, QStringLiteral("Full"));
    EXPECT_EQ(order.items[0].price, 250);
    EXPECT_EQ(order.items[0].note, QStringLiteral("less spicy"));
    // The station is reached in steps: the cart line's id finds the curry, its categoryId finds
    // "mains", and that category's counter "  Tandoor " is trimmed. The second line fails at the
    // first step and so has no station.
    EXPECT_EQ(order.items[0].station, QStringLiteral("Tandoor"));
    EXPECT_TRUE(order.items[0].addOns.empty());
    EXPECT_EQ(order.items[1].price, 77) << "an item off the menu keeps its stored price";
    EXPECT_FALSE(order.items[1].station);
    // The draft lists no active orders, so there is no earlier round to join.
    EXPECT_FALSE(order.isRunningOrder);
    EXPECT_FALSE(order.customerName);

    OrderDraft parcel = draft();
    parcel.orderType = OrderType::parcel;
    parcel.parcelCustomerName = QStringLiteral("  Meera ");
    // The name falls back in steps: the staff member, then the session's name, then "Waiter". With
    // no staff member the id is "demo".
    parcel.waiter.reset();
    parcel.sessionName = QStringLiteral("Owner");
    const WaiterOrder p = buildWaiterOrder(parcel, "owner-uid", kNow);
    EXPECT_EQ(p.orderType, "Parcel");
    EXPECT_EQ(p.customerName, QStringLiteral("Meera"));
    // The cart stored 250 for "Full". For a parcel the size is looked up in the menu again and its
    // parcelPrice of 270 is used.
    EXPECT_EQ(p.items[0].price, 270) << "the parcel re-prices the size";
    EXPECT_EQ(p.waiterName, "Owner");
    EXPECT_EQ(p.waiterId, "demo");
    parcel.sessionName.reset();
    // A name of blanks is trimmed to nothing and stored as absent, not as an empty string.
    parcel.parcelCustomerName = QStringLiteral("   ");
    const WaiterOrder anonymous = buildWaiterOrder(parcel, "owner-uid", kNow);
    EXPECT_EQ(anonymous.waiterName, "Waiter");
    EXPECT_FALSE(anonymous.customerName);
}

TEST(WaiterOrderDraft, LaterRoundJoinsTheSeatsNumberedRoot) {
    // Holds the app's clock at kNow, so the earlier rounds are ten minutes old, from 20:05, on
    // whatever day the test runs.
    ScopedManualClock clock(kNow.microsecondsSinceEpoch());
    const DateTime earlier = kNow.addSeconds(-600);
    // A dining round at a real table joins an open round of its own table and seat. Parcels, table
    // 0 and rounds already billed or cancelled stay separate. Being a running order and having a
    // parent are two things: a root whose number is blank still makes the new round a running one,
    // but passes on neither parent nor number. The round at table 3 in the first case is there to
    // be ignored.
    struct Case {
        const char *name;
        int64_t table;
        OrderType type;
        std::vector<WaiterOrder> active;
        bool running;
        std::optional<QString> parent, number;
    } cases[] = {
        {"numbered root", 2, OrderType::dining,
         {open("WO-1", 2, 1, OrderStatus::preparing, earlier, "0042"), open("WO-x", 3, 1, OrderStatus::placed, earlier)},
         true, QStringLiteral("WO-1"), QStringLiteral("0042")},
        {"root without number", 2, OrderType::dining, {open("WO-1", 2, 1, OrderStatus::placed, earlier, "  ")}, true,
         std::nullopt, std::nullopt},
        {"parcel never joins", 2, OrderType::parcel, {open("WO-1", 2, 1, OrderStatus::placed, earlier, "0042")}, false,
         std::nullopt, std::nullopt},
        {"table 0", 0, OrderType::dining, {open("WO-1", 0, 1, OrderStatus::placed, earlier, "0042")}, false,
         std::nullopt, std::nullopt},
        {"closed rounds do not count", 2, OrderType::dining,
         {open("WO-1", 2, 1, OrderStatus::billed, earlier, "0042"), open("WO-2", 2, 1, OrderStatus::cancelled, earlier)},
         false, std::nullopt, std::nullopt},
        {"list not loaded", 2, OrderType::dining, {}, false, std::nullopt, std::nullopt},
    };
    // The seat stays at 1 from draft(), matching the seat of the active orders above.
    for (const Case &c : cases) {
        OrderDraft d = draft();
        d.table = c.table;
        d.orderType = c.type;
        d.activeOrders = c.active;
        const WaiterOrder order = buildWaiterOrder(d, "u", kNow);
        EXPECT_EQ(order.isRunningOrder, c.running) << c.name;
        EXPECT_EQ(order.parentOrderId, c.parent) << c.name;
        EXPECT_EQ(order.orderNumber, c.number) << c.name;
    }
}

TEST(WaiterOrderDraft, ReviewTextsFollowTheCartAndTheVoiceNote) {
    const ReviewTexts empty = reviewTexts(true, std::nullopt, std::nullopt);
    EXPECT_TRUE(empty.nothingToSend);
    EXPECT_EQ(empty.title, "Confirm Order");
    // 65'400 ms is 65 whole seconds, shown as 1:05 with the remaining 400 ms dropped.
    const ReviewTexts voiceOnly = reviewTexts(true, QStringLiteral("/tmp/waiter_voice_1.m4a"), 65'400);
    EXPECT_TRUE(voiceOnly.voiceOnly);
    EXPECT_EQ(voiceOnly.title, "Send to Kitchen");
    EXPECT_EQ(voiceOnly.bannerTitle, "Voice instruction only · 1:05");
    // Without a duration the banner leaves the time out.
    const ReviewTexts both = reviewTexts(false, QStringLiteral("/tmp/a.m4a"), std::nullopt);
    EXPECT_EQ(both.subtitle, "Items + voice note will go together");
    EXPECT_EQ(both.bannerTitle, "Voice note attached");
    EXPECT_FALSE(reviewTexts(false, QStringLiteral("   "), 5'000).bannerTitle.size() > 0) << "a blank path is no note";
}

// Without a restaurant uid, missing or empty, the write is never tried. An answer of nullopt from
// create means that the order was not saved, and any number means that it was.
TEST(WaiterOrderConfirm, OutcomesOfTheWrite) {
    struct Case {
        const char *name;
        std::optional<QString> uid;
        std::optional<QString> answer;
        ConfirmOutcome::Kind kind;
        // Whether create was called, not whether it succeeded: a failed save still counts as true.
        bool written;
    } cases[] = {
        {"no uid", std::nullopt, QStringLiteral("0001"), ConfirmOutcome::Kind::noRestaurant, false},
        {"empty uid", QStringLiteral(""), QStringLiteral("0001"), ConfirmOutcome::Kind::noRestaurant, false},
        {"not saved", QStringLiteral("u1"), std::nullopt, ConfirmOutcome::Kind::failed, true},
        {"saved", QStringLiteral("u1"), QStringLiteral("0007"), ConfirmOutcome::Kind::sent, true},
    };
    for (const Case &c : cases) {
        std::optional<WaiterOrder> written;
        OrderGateway gateway;
        gateway.restaurantUid = [&] { return c.uid; };
        // The lambda is a coroutine that reaches its captures through the closure, so gateway has
        // to outlive the task. It does, as runTask finishes the task within the same turn of the
        // loop.
        gateway.create = [&](WaiterOrder order) -> QCoro::Task<std::optional<QString>> {
            written = order;
            co_return c.answer;
        };
        OrderDraft d = draft();
        d.voicePath = QStringLiteral("/tmp/waiter_voice_9.m4a");
        d.voiceDurationMs = 4'000;
        const ConfirmOutcome outcome = runTask(confirmOrder(gateway, d, kNow));
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(written.has_value(), c.written) << c.name;
        if (c.kind == ConfirmOutcome::Kind::noRestaurant) EXPECT_EQ(outcome.message, kNoRestaurantMessage);
        if (c.kind == ConfirmOutcome::Kind::failed) {
            EXPECT_EQ(outcome.message, kSaveFailedMessage);
            EXPECT_FALSE(outcome.voice) << "no upload for an unsaved order";
        }
        if (c.kind == ConfirmOutcome::Kind::sent) {
            // The count is pieces, 2 + 1 = 3, not cart lines, and the total is 2 × 250 + 77 = 577.
            // The id is taken from the order that create received, so address and document must
            // agree.
            EXPECT_EQ(outcome.address, QStringLiteral("/waiter/order/success?table=2&seat=1&id=%1&count=3&total=577")
                                           .arg(written->id));
            // confirmOrder only returns the voice upload. applySentOrder is the one that hands it
            // to sendVoice.
            ASSERT_TRUE(outcome.voice);
            EXPECT_EQ(outcome.voice->orderId, written->id);
            EXPECT_EQ(outcome.voice->restaurantUid, "u1");
        }
    }
}

TEST(WaiterOrderConfirm, ASentOrderClearsTheCartVoiceAndParcelName) {
    // Declared before the container, since sendVoice refers to it and the container holds a copy
    // of the gateway.
    std::vector<VoiceUpload> uploads;
    OrderGateway gateway;
    gateway.sendVoice = [&](VoiceUpload u) { uploads.push_back(u); };
    state::ProviderContainer container(
        {orderGatewayProvider.overrideWith([gateway](state::Ref &) { return gateway; }),
         waiterMenuItemsProvider.overrideWith([](state::Ref &) { return features::menu::MenuItems{curry()}; })});
    container.notifier(cartProvider).add(curry(), 250, QStringLiteral("Full"));
    container.notifier(voiceRecordingPathProvider).setState(QStringLiteral("/tmp/waiter_voice_1.m4a"));
    container.notifier(voiceRecordingDurationMsProvider).setState(1'200);
    container.notifier(parcelCustomerNameProvider).setState(QStringLiteral("Meera"));
    // The failed outcome is applied first to the same filled state, so the clearing seen later can
    // come only from the sent one.
    ConfirmOutcome failed;
    failed.kind = ConfirmOutcome::Kind::failed;
    applySentOrder(container, failed);
    EXPECT_EQ(container.read(cartCountProvider), 1) << "a failed write keeps everything";
    ConfirmOutcome sent;
    sent.kind = ConfirmOutcome::Kind::sent;
    sent.voice = VoiceUpload{"WO-1", "u1", "/tmp/waiter_voice_1.m4a", 1'200, 2, 1};
    applySentOrder(container, sent);
    EXPECT_EQ(container.read(cartCountProvider), 0);
    EXPECT_FALSE(container.read(voiceRecordingPathProvider));
    EXPECT_FALSE(container.read(voiceRecordingDurationMsProvider));
    EXPECT_FALSE(container.read(parcelCustomerNameProvider));
    // Just the sent outcome carried a voice note, so exactly one upload is expected over both
    // calls.
    ASSERT_EQ(uploads.size(), 1u);
}

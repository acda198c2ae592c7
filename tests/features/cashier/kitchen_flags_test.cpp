// The shop-wide kitchen flags: settings fallbacks, the board rule and the unbilled kitchen orders.
#include "features/cashier/order/cart_fixture.h"

#include "core/database/repositories/bill_repository.h"
#include "features/cashier/cashier_business_scope.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/kitchen/kitchen_providers.h"

#include <stdexcept>

namespace {

using namespace cart_testing;
using features::kitchen::KitchenGate;

// Hand-fed streams for two providers, with counters that rise when an overridden provider is
// built, not when a value arrives. That lets a test tell a new subscription from a new value.
struct Feeds {
    state::StreamEmitter<QString> kotDevice;
    state::StreamEmitter<KitchenGate> display;
    int displaySubscriptions = 0;
    int mealSubscriptions = 0;
};

// The overrides hold the shared pointer by value, so the feeds live as long as the container can
// still call them.
std::vector<state::Override> overridesFor(const std::shared_ptr<Feeds> &f) {
    return {kotPrinterDeviceIdStreamProvider.overrideWith([f](state::Ref &) { return f->kotDevice.stream(); }),
            activeMealPeriodStreamProvider.overrideWith([f](state::Ref &) {
                ++f->mealSubscriptions;
                return state::Stream<std::optional<QString>>::value(QStringLiteral("Lunch"));
            }),
            features::kitchen::kitchenDisplayStateStreamProvider.overrideWith([f](state::Ref &) {
                ++f->displaySubscriptions;
                return f->display.stream();
            })};
}

class KitchenFlagsTest : public CartTest {
protected:
    // The base class needs the overrides before the member feeds exists, so the feeds are created
    // first and passed through the second constructor. Bases are initialised before members, so
    // overridesFor reads the pointer before the move empties it.
    KitchenFlagsTest() : KitchenFlagsTest(std::make_shared<Feeds>()) {}
    explicit KitchenFlagsTest(std::shared_ptr<Feeds> f) : CartTest(overridesFor(f)), feeds(std::move(f)) {}

    template <typename Edit>
    void changeSettings(Edit edit) {
        // Edits a copy of the current settings and saves it before the reload; reloading first
        // would leave the provider with the old values.
        auto settings = std::make_shared<RestaurantSettings>(*container.read(settingsProvider));
        edit(*settings);
        run(SettingsRepository().saveSettings(settings));
        container.notifier(settingsProvider).reload();
    }
    QString kotDevice() { return container.read(kotPrinterDeviceIdProvider); }
    KitchenGate gate() { return container.read(features::kitchen::kitchenDisplayGateProvider); }

    std::shared_ptr<Feeds> feeds;
};

TEST_F(KitchenFlagsTest, TheKitchenTicketDeviceIsTheStreamsTextOnceItHasOneEvenWhenEmpty) {
    changeSettings([](RestaurantSettings &s) { s.kotPrinterDeviceId = QStringLiteral("till-2"); });
    EXPECT_EQ(kotDevice(), "till-2") << "before the first value";
    // A null QString compares equal to an empty literal, so the check below holds for this value.
    // It also shows that an empty text does not send the reader back to the settings.
    feeds->kotDevice.add(QString());
    EXPECT_EQ(kotDevice(), "") << "a streamed empty text is a value";
    feeds->kotDevice.add(QStringLiteral("till-3"));
    EXPECT_EQ(kotDevice(), "till-3");
    // An error discards the streamed till-3 as well: the result is the settings' till-2, not the
    // last good value.
    feeds->kotDevice.addError(std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_EQ(kotDevice(), "till-2") << "after an error";
}

TEST_F(KitchenFlagsTest, TheGateTakesTheSettingsTimeWheneverTheStreamHasNone) {
    const DateTime at = DateTime::local(2026, 3, 14, 18, 0);
    changeSettings([&](RestaurantSettings &s) {
        s.kitchenDisplayEnabled = false;
        s.kitchenDisplayEnabledAt = at;
    });
    EXPECT_EQ(gate(), (KitchenGate{false, at})) << "settings while the stream has no value";
    // The two halves of the gate are resolved separately. The switch now comes from the stream,
    // true over the settings' false, while the missing time is still filled from the settings as
    // 18:00.
    feeds->display.add(KitchenGate{true, std::nullopt});
    EXPECT_EQ(gate(), (KitchenGate{true, at})) << "the stream's switch, the settings' time";
    const DateTime later = at.addSeconds(60);
    feeds->display.add(KitchenGate{true, later});
    EXPECT_EQ(gate(), (KitchenGate{true, later}));
}

TEST(KitchenBoardShowsTest, Boundaries) {
    const DateTime since = DateTime::local(2026, 3, 14, 18, 0);
    const DateTime now = DateTime::local(2026, 3, 15, 18, 0);
    const auto orderAt = [](const DateTime &t) {
        WaiterOrder o;
        o.createdAt = t;
        return o;
    };
    // The start of the gate is inclusive and the age limit is exclusive. With now at 18:00 on 15
    // March, an order from 18:00 on 14 March is hidden, and one made a microsecond later is shown.
    // Without ageOut the limit does not apply, so even a three-day-old order stays.
    struct Case {
        const char *what;
        KitchenGate gate;
        DateTime created;
        bool ageOut;
        bool shown;
    } cases[] = {
        {"gate off", {false, std::nullopt}, now, true, false},
        {"a minute before the switch", {true, since}, since.addSeconds(-60), false, false},
        {"at the switch", {true, since}, since, false, true},
        {"exactly 24 hours old", {true, std::nullopt}, now.addDays(-1), true, false},
        {"a moment younger", {true, std::nullopt}, now.addDays(-1).addMicroseconds(1), true, true},
        {"old but not aged out", {true, std::nullopt}, now.addDays(-3), false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(features::kitchen::kitchenBoardShows(orderAt(c.created), c.gate, now, c.ageOut), c.shown) << c.what;
}

TEST_F(KitchenFlagsTest, UnbilledKitchenOrdersTakeFirstRoundsThenOrphanLaterRoundsOldestFirst) {
    // The minute counts from 10:00 on one day and is the sort key of the expected result; an empty
    // parent makes the order a first round.
    const auto at = [&](const QString &id, int minute, OrderStatus status = OrderStatus::placed,
                        const QString &parent = {}) {
        WaiterOrder o = kitchenOrder(id, {kitchenLine("tea", 1)}, status);
        o.createdAt = DateTime::local(2026, 3, 14, 10, minute);
        if (!parent.isEmpty()) o.parentOrderId = parent;
        return o;
    };
    WaiterOrder numbered = at("numbered", 1);
    numbered.billNumber = QStringLiteral("ZRBW0002");
    // Listed out of time order so that the sorting is tested too. Dropped are a-2, b, road,
    // numbered and voided. The rest sort by minute: gone-2 at 10, b-2 at 20, c at 25 and a at 30.
    const std::vector<WaiterOrder> active = {
        at("a", 30),
        at("a-2", 35, OrderStatus::ready, "a"),   // its first round is listed
        at("b-2", 20, OrderStatus::placed, "b"),  // its first round is billed
        at("b", 5, OrderStatus::billed),
        at("gone-2", 10, OrderStatus::preparing, "gone"),  // its first round left the list
        at("road", 2, OrderStatus::outForDelivery),
        numbered,
        at("voided", 3),  // a cancelled local bill names it
        at("c", 25),
    };
    // The order itself carries no bill number, so just this stored bill can rule it out, and being
    // cancelled does not stop the bill from counting. It has to be saved before the repository is
    // asked for the ids below.
    Bill voided;
    voided.id = QStringLiteral("v");
    voided.billNumber = QStringLiteral("ZRBW0001");
    voided.kitchenOrderId = QStringLiteral("voided");
    voided.isCancelled = true;
    run(BillRepository().save(voided));

    QStringList ids;
    for (const WaiterOrder &o : unbilledKotOrders(active, BillRepository().kitchenOrderIdsWithAnyBill(active))) ids << o.id;
    EXPECT_EQ(ids, (QStringList{"gone-2", "b-2", "c", "a"}));
}

TEST_F(KitchenFlagsTest, ABusinessSwitchSubscribesTheMealPeriodAndTheDisplaySwitchAgain) {
    EXPECT_EQ(container.read(activeMealPeriodStreamProvider).valueOrNull()->value_or(QString()), "Lunch");
    // Reading the gate builds the display stream's provider, which raises its counter to 1; the
    // meal period was built by the read above.
    gate();
    ASSERT_EQ(feeds->mealSubscriptions, 1);
    ASSERT_EQ(feeds->displaySubscriptions, 1);
    features::cashier::invalidateCashierBusinessScope(container);
    // Both providers are read again before the counts are checked, so one that is rebuilt on
    // demand has had its chance to subscribe.
    container.read(activeMealPeriodStreamProvider);
    gate();
    EXPECT_EQ(feeds->mealSubscriptions, 2);
    EXPECT_EQ(feeds->displaySubscriptions, 2);
}

}  // namespace

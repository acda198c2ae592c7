// The rider's app for zerbano-screens (phone form): the Orders tab online, offline, loading and
// empty, Earnings, Profile with the log-out question, the alert (offer, assigned), the order
// screen at each stage, the PIN sheet (each error a claim can get, and busy), the code sheet
// (wrong), the override question and the collection sheet (split).
#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/pin_boxes.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/rider/code_sheets.h"
#include "features/rider/collect_payment_sheet.h"
#include "features/rider/delivery_boy_shell.h"
#include "features/rider/delivery_order_detail_screen.h"
#include "features/rider/driver_online.h"
#include "features/rider/new_order_alert.h"
#include "features/rider/object_names.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/auth/current_staff_providers.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

using namespace features::rider;
using Orders = std::vector<WaiterOrder>;

namespace {

// How long the pretended claim for PIN 4444 stays unanswered: one minute, so that its sheet can be
// drawn busy.
constexpr int64_t kNoAnswerMs = 60'000;

// A missing code is accepted without comparison, while a typed one must match: against 4821, 1111
// gives "wrong".
QCoro::Task<QString> judgeDoorCode(QString right, std::optional<QString> code) {
    co_return !code || *code == right ? QStringLiteral("ok") : QStringLiteral("wrong");
}

// The server's judgement of the customer's code, as the fixture order has it.
DoorCodeCheck doorCode(QString right) {
    // The right code is copied into the function, which is called after doorCode has returned.
    return [right](std::optional<QString> code) { return judgeDoorCode(right, std::move(code)); };
}

// The id must stay the same as the holder id in activeOf, deliveredOf and the order entries, since
// the rider's own lists match on it.
StaffMember rider() {
    StaffMember s;
    s.id = QStringLiteral("rider-a");
    s.name = QStringLiteral("Arjun");
    s.mobile = QStringLiteral("9811122233");
    s.role = StaffRole::deliveryBoy;
    return s;
}

// The common base of the orders drawn here. Callers pass the id, number, status and holder, then
// set the times and payment that make up a particular stage.
WaiterOrder sample(const QString &country, const char *id, const char *number, OrderStatus status,
                   std::optional<QString> riderId) {
    const bool uae = country == QLatin1String("AE");
    // Scales the amounts for the UAE: the 240 dish becomes 28.8 and the 40 delivery charge 4.8.
    const double k = uae ? 0.12 : 1;
    const DateTime now = FixtureRestaurant::now(country);
    WaiterOrder o;
    o.id = QString::fromLatin1(id);
    o.orderNumber = QString::fromLatin1(number);
    o.orderType = QStringLiteral("Delivery");
    o.status = status;
    // Counted back from the fixture's own now. All samples of a country are created at the same
    // offset, so the stable newest-first sort leaves them in the order they were listed.
    o.createdAt = now.addSeconds(-1800);
    o.customerName = uae ? QStringLiteral("Fatima Noor") : QStringLiteral("Ravi Kumar");
    o.customerPhone = uae ? QStringLiteral("0501234567") : QStringLiteral("9876543210");
    o.deliveryAddress = uae ? QStringLiteral("Flat 1804, Marina Heights, Dubai Marina")
                            : QStringLiteral("12 MG Road, 2nd Cross, Indiranagar");
    // With these set, a distance can be worked out as soon as the restaurant has coordinates too.
    o.deliveryLat = uae ? 25.08 : 12.97;
    o.deliveryLng = uae ? 55.14 : 77.64;
    WaiterOrderItem a;
    a.name = uae ? QStringLiteral("Chicken Machboos") : QStringLiteral("Chicken Biryani");
    a.price = 240 * k;
    a.quantity = 2;
    WaiterOrderItem b;
    b.name = uae ? QStringLiteral("Karak Chai") : QStringLiteral("Masala Chai");
    b.price = 30 * k;
    o.items = {a, b};
    o.deliveryCharge = 40 * k;
    o.assignedDeliveryBoyId = std::move(riderId);
    // Tests the order's field and not the parameter, which has been moved from by now.
    if (o.assignedDeliveryBoyId) o.assignedDeliveryBoyName = QStringLiteral("Arjun");
    // The same code that the code sheet entries below hold as the right one.
    o.deliveryOtp = QStringLiteral("4821");
    o.pickupPin = QStringLiteral("7310");
    return o;
}

// One order for each case of the rider's lists: mine-1 is an own delivery, free-1 is both an offer
// and a waiting order, and free-2 is only waiting, since it is not ready yet.
Orders activeOf(const QString &country, bool empty) {
    if (empty) return {};
    WaiterOrder mine = sample(country, "mine-1", "0038", OrderStatus::outForDelivery, QStringLiteral("rider-a"));
    // Only the pick-up time is set, so deliveryStageOf gives pickedUp although the status is
    // already out for delivery.
    mine.pickedUpAt = FixtureRestaurant::now(country).addSeconds(-600);
    WaiterOrder ready = sample(country, "free-1", "0041", OrderStatus::ready, std::nullopt);
    WaiterOrder cooking = sample(country, "free-2", "0042", OrderStatus::preparing, std::nullopt);
    // The order still being cooked is shown without a pickup PIN.
    cooking.pickupPin.reset();
    return {mine, ready, cooking};
}

Orders deliveredOf(const QString &country) {
    WaiterOrder done = sample(country, "done-1", "0031", OrderStatus::delivered, QStringLiteral("rider-a"));
    done.deliveredAt = FixtureRestaurant::now(country).addSeconds(-900);
    // Treated as cash despite the capital, because the rider's figures compare methods in lower
    // case.
    done.paymentMethod = QStringLiteral("Cash");
    // 580, or 69.6 for the UAE, the same amounts that the collection sheet entry asks for.
    done.collectedAmount = 580 * (country == QLatin1String("AE") ? 0.12 : 1);
    return {done};
}

// Returns a function that fills the fixture later, when its country is known. `empty` clears only
// the active list, the delivered order staying for the earnings, and `loading` replaces the active
// list altogether.
std::function<void(FixtureRestaurant &)> signedIn(bool online, bool empty = false, bool loading = false) {
    return [online, empty, loading](FixtureRestaurant &r) {
        const Orders active = activeOf(r.country(), empty);
        const Orders delivered = deliveredOf(r.country());
        using namespace features;
        // The live sources are replaced by fixed values, from which the rider's own providers then
        // derive their lists as usual.
        std::vector<state::Override> overrides = {
            delivery::deliveryBookProvider.overrideWith([delivered](state::Ref &) {
                return state::Stream<delivery::DeliveryBookView>::value(delivery::deliveryBookOf(delivered));
            }),
            dayclose::businessDayStartProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
            auth::currentDeliveryStaffProvider.overrideWithValue(std::optional<StaffMember>(rider())),
            presenceServicesProvider.overrideWith([online](state::Ref &) {
                // Only the stored flag is supplied; the functions that would save or send it are
                // left unset.
                PresenceServices s;
                s.storedOnline = [online] { return std::optional<bool>(online); };
                return s;
            }),
        };
        overrides.push_back(delivery::deliveryOrderCallsProvider.overrideWith([](state::Ref &) {
            delivery::DeliveryOrderCalls calls;
            // The typed PIN picks the answer: 1111 gives "taken", 2222 "wrong_pin", and any other
            // or none "gone". 4444 ends as "gone" too, but only after the delay.
            calls.claim = [](QString, QString, QString, std::optional<QString> pin) -> QCoro::Task<QString> {
                const QString typed = pin.value_or(QString());
                if (typed == QLatin1String("4444")) co_await async::delay(kNoAnswerMs);  // still running when drawn
                co_return typed == QLatin1String("1111")   ? QStringLiteral("taken")
                          : typed == QLatin1String("2222") ? QStringLiteral("wrong_pin")
                                                           : QStringLiteral("gone");
            };
            return calls;
        }));
        // While loading, the stream's subscribe function never delivers a value, so
        // activeOrdersLoadedProvider stays false. Otherwise the stream already holds its list.
        if (loading)
            overrides.push_back(waiter::activeOrdersStreamProvider.overrideWith(
                [](state::Ref &) { return state::Stream<Orders>([](auto, auto) { return state::Subscription(); }); }));
        else
            overrides.push_back(waiter::activeOrdersStreamProvider.overrideWith(
                [active](state::Ref &) { return state::Stream<Orders>::value(active); }));
        // The rider's staff session and the overrides go in together, so the container starts with
        // the fixed sources.
        r.signIn(r.staffSession(QStringLiteral("delivery")), overrides);
    };
}

using screens::settle;

// Settles even when no button was found, so that a following lookup sees the finished layout.
void click(QWidget *screen, const QString &name) {
    // Searched from the window down, because a sheet or dialog need not be a child of the screen
    // itself. A name that is not found is passed over silently.
    if (auto *button = screen->window()->findChild<QAbstractButton *>(name)) button->click();
    settle();
}

// The entry that the others start from: the phone form in a narrow and a wide size, with `state`
// left empty when the screen is drawn just as built.
screens::Entry shell(const QString &name, std::function<void(FixtureRestaurant &)> signIn,
                     std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.forms = screens::mobile;
    e.sizes = {QSize(393, 851), QSize(1280, 800)};
    e.signIn = std::move(signIn);
    e.build = [](screens::Context &c) { return new DeliveryBoyShell(c.restaurant.container()); };
    e.state = std::move(state);
    return e;
}

// The screen is handed the order itself, so orders such as mine-2 can be shown although the active
// list does not hold them.
QWidget *orderScreen(screens::Context &c, WaiterOrder order) {
    return new DeliveryOrderDetailScreen(order.id, order, QStringLiteral("rider-a"), QStringLiteral("Arjun"),
                                         c.restaurant.container());
}

screens::Entry order(const QString &name, std::function<WaiterOrder(const QString &country)> make,
                     std::function<void(screens::Context &, QWidget *)> state = {}) {
    // Takes the form, sizes and sign-in from the shell entry and then replaces what is built.
    screens::Entry e = shell(name, signedIn(true));
    // The order is made at build time, because its names, prices and times depend on the fixture's
    // country.
    e.build = [make](screens::Context &c) { return orderScreen(c, make(c.restaurant.country())); };
    e.state = std::move(state);
    return e;
}

}  // namespace

void registerRiderScreens(screens::Registry &registry) {
    registry.add(shell(QStringLiteral("riderShell.online"), signedIn(true)));
    registry.add(shell(QStringLiteral("riderShell.offline"), signedIn(false)));
    // The third flag decides here: the stream never delivers, whatever the second one says about
    // an empty list.
    registry.add(shell(QStringLiteral("riderShell.loading"), signedIn(true, true, true)));
    registry.add(shell(QStringLiteral("riderShell.empty"), signedIn(true, true)));
    registry.add(shell(QStringLiteral("riderShell.earnings"), signedIn(true),
                       [](screens::Context &, QWidget *s) { click(s, names::shellTab(1)); }));
    registry.add(shell(QStringLiteral("riderShell.profile"), signedIn(true),
                       [](screens::Context &, QWidget *s) { click(s, names::shellTab(2)); }));
    registry.add(shell(QStringLiteral("riderShell.logout"), signedIn(true), [](screens::Context &, QWidget *s) {
        // The log-out button belongs to the Profile tab, so that tab is opened and settled before
        // the button is looked up.
        click(s, names::shellTab(2));
        click(s, names::kLogout);
    }));
    // The same sample order is used for both alerts; only the flag passed to the alert differs.
    for (const bool assigned : {false, true}) {
        registry.add(shell(assigned ? QStringLiteral("riderAlert.assigned") : QStringLiteral("riderAlert.offer"),
                           signedIn(true), [assigned](screens::Context &c, QWidget *s) {
                               const QString country = c.restaurant.country();
                               // Started without waiting, since nobody answers the alert here and
                               // a wait for its result would hold up the drawing.
                               async::fireAndForget(
                                   showNewOrderAlert(s, sample(country, "free-1", "0041", OrderStatus::ready, std::nullopt),
                                                     c.restaurant.settings(), assigned),
                                   QStringLiteral("screens"));
                               settle();
                           }));
    }
    // Held by the rider, ready and without either time, which deliveryStageOf reads as accepted.
    registry.add(order(QStringLiteral("riderOrder.accepted"), [](const QString &country) {
        return sample(country, "mine-2", "0039", OrderStatus::ready, QStringLiteral("rider-a"));
    }));
    registry.add(order(QStringLiteral("riderOrder.pickedUp"), [](const QString &country) {
        WaiterOrder o = sample(country, "mine-3", "0040", OrderStatus::outForDelivery, QStringLiteral("rider-a"));
        o.pickedUpAt = FixtureRestaurant::now(country);
        return o;
    }));
    registry.add(order(QStringLiteral("riderOrder.onTheWay"), [](const QString &country) {
        WaiterOrder o = sample(country, "mine-4", "0043", OrderStatus::outForDelivery, QStringLiteral("rider-a"));
        // This time alone is enough for the stage, because it is tested before the pick-up time.
        o.onTheWayAt = FixtureRestaurant::now(country);
        return o;
    }));
    // Taking the front is valid because deliveredOf returns exactly one order.
    registry.add(order(QStringLiteral("riderOrder.delivered"), [](const QString &country) { return deliveredOf(country).front(); }));
    // The PIN sheet with each answer a claim can get, and while one runs.
    for (const auto &[name, pin] : {std::pair{"pickupPin.short", "12"}, std::pair{"pickupPin.taken", "1111"},
                                    std::pair{"pickupPin.wrongPin", "2222"}, std::pair{"pickupPin.offline", "3333"},
                                    std::pair{"pickupPin.busy", "4444"}}) {
        // Copied into a string of its own, which the stored function keeps after the loop has
        // moved on.
        const QString typed = QString::fromLatin1(pin);
        registry.add(shell(QString::fromLatin1(name), signedIn(true), [typed](screens::Context &c, QWidget *s) {
            async::fireAndForget(
                showPickupPinSheet(s, c.restaurant.container(),
                                   sample(c.restaurant.country(), "free-1", "0041", OrderStatus::ready, std::nullopt)),
                QStringLiteral("screens"));
            settle();
            // The PIN has to be in the field before the take button is pressed, since the claim
            // answers by what was typed.
            if (auto *field = s->window()->findChild<QLineEdit *>(names::kPickupPinField)) field->setText(typed);
            click(s, names::kPickupPinTake);
        }));
    }
    registry.add(shell(QStringLiteral("otpSheet.wrong"), signedIn(true), [](screens::Context &, QWidget *s) {
        // The sheet is opened with 4821 as the right code, so the 1111 entered below is judged
        // wrong.
        async::fireAndForget(showOtpVerifySheet(s, doorCode(QStringLiteral("4821"))), QStringLiteral("screens"));
        settle();
        // Typed as the rider types: the sheet checks the fourth digit at once.
        if (auto *boxes = s->window()->findChild<PinBoxes *>(names::kOtpBoxes)) boxes->setCode(QStringLiteral("1111"));
        settle();
    }));
    registry.add(shell(QStringLiteral("otpSheet.override"), signedIn(true), [](screens::Context &, QWidget *s) {
        async::fireAndForget(showOtpVerifySheet(s, doorCode(QStringLiteral("4821"))), QStringLiteral("screens"));
        settle();
        // Pressed with no code entered, and the entry stops at the question this opens.
        click(s, names::kOtpOverride);
    }));
    registry.add(shell(QStringLiteral("collectPay.split"), signedIn(true), [](screens::Context &c, QWidget *s) {
        // 69.6 is 580 scaled by the 0.12 used for the UAE samples.
        const double amount = c.restaurant.country() == QLatin1String("AE") ? 69.6 : 580;
        async::fireAndForget(showCollectPaymentSheet(s, amount), QStringLiteral("screens"));
        settle();
        // The split choice comes first, and the click settles the sheet, so the field for the cash
        // part can then be found.
        click(s, names::kCollectSplit);
        if (auto *field = s->window()->findChild<QLineEdit *>(names::kCollectCashPart)) field->setText(QStringLiteral("200"));
        settle();
    }));
}

// The delivery desk for zerbano-screens: the orders sheet in both views and a handler's detail,
// the rows of each kind, the accept sheet and reject reason, the rider sheet, the pay sheet and
// the "Already billed elsewhere?" and verify dialogs.
#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/widgets/dialogs.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/accept_sheet.h"
#include "features/delivery/assign_sheet.h"
#include "features/delivery/delivery_figures.h"
#include "features/delivery/delivery_orders_sheet.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/object_names.h"
#include "features/delivery/pickup_pay_sheet.h"
#include "features/delivery/pickup_settle.h"
#include "features/delivery/reject_reason_dialog.h"
#include "features/delivery/widgets/order_row.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/staff/staff_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace features::delivery;

namespace {

// The item id is the name in lower case, so "Masala Chai" gets "masala chai"; two lines with the
// same name share an id whatever their variation.
WaiterOrderItem line(const QString &name, double price, int64_t qty, std::optional<QString> variation = std::nullopt) {
    WaiterOrderItem item;
    item.menuItemId = name.toLower();
    item.name = name;
    item.price = price;
    item.quantity = qty;
    item.variationName = std::move(variation);
    return item;
}

// A day of delivery orders, one of each kind the desk meets.
Orders dayOrders(const FixtureRestaurant &r) {
    const QString &country = r.country();
    const bool uae = country == QLatin1String("AE");
    // One factor scales all the amounts for the AE fixture: 240 becomes 28.8, 30 becomes 3.6 and
    // the delivery charge of 40 becomes 4.8.
    const double k = uae ? 0.12 : 1;
    const DateTime now = FixtureRestaurant::now(country);
    // Makes the common part of each order, a delivery with address, two lines and a charge; the
    // code below changes only what sets each kind apart. The age is counted back from the
    // fixture's own clock, not the system's.
    const auto order = [&](const char *id, const char *number, OrderStatus status, int minutesAgo) {
        WaiterOrder o;
        o.id = QString::fromLatin1(id);
        o.orderNumber = QString::fromLatin1(number);
        o.orderType = QStringLiteral("Delivery");
        o.status = status;
        o.createdAt = now.addSeconds(-60 * minutesAgo);
        o.customerName = uae ? QStringLiteral("Fatima Noor") : QStringLiteral("Ravi Kumar");
        o.customerPhone = uae ? QStringLiteral("0501234567") : QStringLiteral("9876543210");
        o.deliveryAddress = uae ? QStringLiteral("Flat 1804, Marina Heights, Dubai Marina")
                                : QStringLiteral("12 MG Road, 2nd Cross, Indiranagar");
        // The lines come to 2 × 240 + 30 = 510 before the delivery charge, or 61.2 with the AE
        // factor.
        o.items = {line(uae ? QStringLiteral("Chicken Machboos") : QStringLiteral("Chicken Biryani"), 240 * k, 2,
                        QStringLiteral("Large")),
                   line(uae ? QStringLiteral("Karak Chai") : QStringLiteral("Masala Chai"), 30 * k, 1)};
        o.deliveryCharge = 40 * k;
        return o;
    };
    // The only order of the usual day with the awaiting status, so it alone ends up in the waiting
    // list of deskLists().
    WaiterOrder web = order("web-1", "0041", OrderStatus::awaitingAcceptance, 2);
    web.waiterId = QStringLiteral("web_customer");
    WaiterOrder placed = order("own-1", "0038", OrderStatus::placed, 25);
    // Accepted one minute after it was created, with 20 minutes given. Counted from acceptance
    // that time ran out 4 minutes ago, while the pickup below, accepted 28 minutes ago with 45
    // given, has 17 left.
    placed.acceptedAt = now.addSeconds(-60 * 24);
    placed.deliveryEtaMinutes = 20;
    placed.deliveryOtp = QStringLiteral("4821");
    WaiterOrder pickup = order("pick-1", "0036", OrderStatus::ready, 30);
    pickup.isPickup = true;
    // The shared part fills in an address for every order, so a pickup has to drop it.
    pickup.deliveryAddress.reset();
    pickup.acceptedAt = now.addSeconds(-60 * 28);
    pickup.deliveryEtaMinutes = 45;
    // Out for delivery with no rider assigned: the restaurant takes it itself, and it already
    // carries a bill number.
    WaiterOrder self = order("self-1", "0035", OrderStatus::outForDelivery, 40);
    self.selfHandled = true;
    self.billNumber = QStringLiteral("ZRBW0035");
    WaiterOrder out = order("rider-1", "0033", OrderStatus::outForDelivery, 50);
    // The id must match a member made by riders(); the handler and verify entries also open the
    // row of this same id.
    out.assignedDeliveryBoyId = QStringLiteral("rider-a");
    out.assignedDeliveryBoyName = QStringLiteral("Arjun");
    WaiterOrder done = order("rider-2", "0031", OrderStatus::delivered, 90);
    done.assignedDeliveryBoyId = QStringLiteral("rider-a");
    done.assignedDeliveryBoyName = QStringLiteral("Arjun");
    done.deliveredAt = now.addSeconds(-60 * 55);
    done.paymentMethod = QStringLiteral("Cash");
    // Taken from the finished order with the restaurant's settings, so the amount collected equals
    // the value of the order. The lines and the charge must be set before this.
    done.collectedAmount = deliveryOrderValue(done, r.settings());
    // Copied after the delivered order is complete, so it keeps the rider, the delivery time and
    // the collected amount; only the payment and the verified mark differ.
    WaiterOrder split = done;
    split.id = QStringLiteral("rider-3");
    split.orderNumber = QStringLiteral("0029");
    split.paymentMethod = QStringLiteral("Split");
    split.splitCash = 200 * k;
    // The card part is what the cash leaves, so that both add up to the collected amount: with 550
    // collected and 200 in cash it is 350.
    split.splitCard = split.collectedAmount.value_or(0) - split.splitCash;
    split.collectionVerified = true;
    // rushOrders() picks from this list by position: the first five must stay the open ones, with
    // the web order first and the placed one second.
    return {web, placed, pickup, self, out, done, split};
}

// Rush hour: seven open orders at once, two of them still waiting for the counter.
Orders rushOrders(const FixtureRestaurant &r) {
    const QString &country = r.country();
    Orders day = dayOrders(r);
    // Leaves out the two delivered orders at the end of the day's list.
    Orders rush(day.begin(), day.begin() + 5);
    WaiterOrder second = day[0];
    second.id = QStringLiteral("web-2");
    second.orderNumber = QStringLiteral("0042");
    second.customerName = country == QLatin1String("AE") ? QStringLiteral("Omar Haddad") : QStringLiteral("Priya Nair");
    // One minute after the order it is copied from, which makes it one minute old instead of two.
    second.createdAt = second.createdAt.addSeconds(60);
    WaiterOrder preparing = day[1];
    preparing.id = QStringLiteral("own-2");
    preparing.orderNumber = QStringLiteral("0039");
    preparing.status = OrderStatus::preparing;
    // The copied order has a delivery code; this one, still being prepared, must not show the same
    // one.
    preparing.deliveryOtp.reset();
    // After the first insert the list starts web-2, web-1, own-1, so position 3 puts the preparing
    // order right behind the placed one it was copied from. begin() is asked again for the second
    // insert because the first one can invalidate iterators.
    rush.insert(rush.begin(), second);
    rush.insert(rush.begin() + 3, preparing);
    return rush;
}

// The first rider holds the rider orders of the day, the second has none, so the staff list has a
// busy and a free one.
std::vector<StaffMember> riders() {
    std::vector<StaffMember> staff;
    for (const auto &[id, name] : {std::pair{"rider-a", "Arjun"}, std::pair{"rider-b", "Bilal"}}) {
        StaffMember s;
        s.id = QString::fromLatin1(id);
        s.name = QString::fromLatin1(name);
        s.role = StaffRole::deliveryBoy;
        staff.push_back(s);
    }
    return staff;
}

// Which set of orders the desk is filled with: the usual seven of dayOrders(), none, or the seven
// open ones of rushOrders().
enum class Day { usual, empty, rush };

// The desk's lists over the day's orders, the riders and no kitchen display.
std::vector<state::Override> deskLists(const FixtureRestaurant &r, Day day) {
    const Orders all = day == Day::empty ? Orders() : day == Day::rush ? rushOrders(r) : dayOrders(r);
    // Filtered from the same list that feeds the book and the active orders, so the three agree:
    // one waiting order on the usual day, two at rush hour, none when empty.
    Orders waiting;
    for (const WaiterOrder &o : all)
        if (o.status == OrderStatus::awaitingAcceptance) waiting.push_back(o);
    // Each provider gets a fixed value in place of its live source. The lambdas hold their own
    // copies of the lists, since they run after this function has returned.
    return {deliveryBookProvider.overrideWith(
                [all](state::Ref &) { return state::Stream<DeliveryBookView>::value(deliveryBookOf(all)); }),
            awaitingDeliveryAcceptanceProvider.overrideWith(
                [waiting](state::Ref &) { return state::Stream<Orders>::value(waiting); }),
            features::waiter::activeOrdersStreamProvider.overrideWith(
                [all](state::Ref &) { return state::Stream<Orders>::value(all); }),
            features::dayclose::businessDayStartProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
            features::kitchen::kitchenDisplayGateProvider.overrideWith([](state::Ref &) {
                return features::kitchen::KitchenGate{false, std::nullopt};
            }),
            features::staff::staffListProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::vector<StaffMember>>::value(riders()); })};
}

// The counter's item and customer editors are there, so the rows show their buttons as on a till.
state::Override deskEditors() {
    // The callbacks only have to be set for the buttons to appear: editing items does nothing, and
    // the question for the customer's details answers none at once.
    return deliveryDeskServicesProvider.overrideWith([](state::Ref &) {
        DeliveryDeskServices services;
        services.editItems = [](QWidget *, WaiterOrder) {};
        services.askDeliveryDetails = [](QWidget *,
                                         std::array<QString, 3>) -> QCoro::Task<std::optional<std::array<QString, 3>>> {
            co_return std::nullopt;
        };
        return services;
    });
}

// Returns the sign-in step rather than doing it, so that an entry can be registered first and
// signed in when its screen is made. The owner is signed in over the chosen day's lists, with the
// editors added.
std::function<void(FixtureRestaurant &)> signedIn(Day day = Day::usual) {
    return [day](FixtureRestaurant &r) {
        std::vector<state::Override> overrides = deskLists(r, day);
        overrides.push_back(deskEditors());
        r.signIn(r.ownerSession(), std::move(overrides));
    };
}

using screens::settle;

// Searches the whole window by object name, because sheets and dialogs need not be children of the
// page. A name that matches no button is passed over, and settle() runs either way so that the
// next step meets the result of the tap.
void click(QWidget *screen, const QString &name) {
    if (auto *button = screen->window()->findChild<QAbstractButton *>(name)) button->click();
    settle();
}

// Joins a name, the sign-in for a day and a step that brings the blank page into the wanted state.
// Without a day given, the usual one is used.
screens::Entry entry(const QString &name, std::function<void(screens::Context &, QWidget *)> state,
                     Day day = Day::usual) {
    return screens::overBlankPage(name, signedIn(day), std::move(state));
}

// Taps `button`, then fills the line edit `field` of the window with `text`.
void tapAndFill(QWidget *screen, const QString &button, const QString &field, const QString &text) {
    click(screen, button);
    if (auto *edit = screen->window()->findChild<QLineEdit *>(field)) edit->setText(text);
    settle();
}

// Builds the day's orders again and returns a copy of the one with this id, or a default order
// when there is none. Only the usual day is searched, so the ids added at rush hour, web-2 and
// own-2, are not found.
WaiterOrder pick(screens::Context &c, const char *id) {
    for (const WaiterOrder &o : dayOrders(c.restaurant))
        if (o.id == QLatin1String(id)) return o;
    return WaiterOrder();
}

// The task is not awaited, so the caller can go on to tap inside the sheet while it is open.
void openSheet(screens::Context &c, QWidget *screen) {
    async::fireAndForget(showDeliveryOrdersSheet(screen, c.restaurant.container()), QStringLiteral("screens"));
    settle();
}

// The sheet has to be open before its "All orders" button can be found.
void openAllOrders(screens::Context &c, QWidget *screen) {
    openSheet(c, screen);
    click(screen, names::kOrdersAll);
}

// One row alone on the page, as the orders sheet draws it.
void showRow(screens::Context &c, QWidget *screen, const char *id) {
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(16, 16, 16, 16);
    // Scrolls when the row is taller than the page; with room to spare, the stretch after the row
    // keeps it at the top at its own height.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new OrderRow(pick(c, id), c.restaurant.container()));
    column->addStretch(1);
    scroll->setWidget(inner);
    layout->addWidget(scroll);
    settle();
}

// The pay sheet of the pickup for what its row shows.
void payPickup(screens::Context &c, QWidget *s) {
    // The amount comes from the same function as the collected amounts of the day's orders, and
    // the country of the settings decides whether UPI is offered. Callers must settle() themselves
    // before they tap in the sheet.
    const WaiterOrder order = pick(c, "pick-1");
    const RestaurantSettings &settings = c.restaurant.settings();
    async::fireAndForget(showPickupPaySheet(s, order, deliveryOrderValue(order, settings),
                                            RegionConfig::fromCountry(settings.country).upiEnabled),
                         QStringLiteral("screens"));
}

}  // namespace

// Adds the entries one by one. Apart from the pill, each goes through entry(): sign in over a
// chosen day, then a short script of opening and tapping on a blank page. The steps of a script
// run in order, as each tap looks for a button that the step before brought up.
void registerDeliveryScreens(screens::Registry &registry) {
    // The counter with the day's deliveries: the top bar's "Delivery · n" pill.
    screens::Entry pill;
    pill.name = QStringLiteral("deliveryOrders.pill");
    pill.forms = screens::desktop;
    // Signs in a cashier rather than the owner, and without the desk's editors. The overrides of
    // the open shift and of the desk's lists have to be in one list, as signing in takes them
    // together; the cloud is connected after that.
    pill.signIn = [](FixtureRestaurant &r) {
        std::vector<state::Override> overrides = r.openShift();
        for (state::Override &o : deskLists(r, Day::usual)) overrides.push_back(std::move(o));
        r.signIn(r.staffSession(QStringLiteral("cashier")), std::move(overrides));
        r.connectCloud();
    };
    // Goes to the cashier's route and returns no widget, as the navigator brings up the page here.
    pill.build = [](screens::Context &c) -> QWidget * {
        c.navigator.go(QStringLiteral("/cashier"));
        return nullptr;
    };
    registry.add(pill);
    registry.add(
        entry(QStringLiteral("deliveryOrders.byBoy"), [](screens::Context &c, QWidget *s) { openSheet(c, s); }));
    // Two steps: the sheet first, then the row of the rider who holds the day's rider orders.
    registry.add(entry(QStringLiteral("deliveryOrders.handler"), [](screens::Context &c, QWidget *s) {
        openSheet(c, s);
        click(s, names::handlerRow(QStringLiteral("rider-a")));
    }));
    // "All orders" at rush hour: seven open orders at once.
    registry.add(entry(QStringLiteral("deliveryOrders.all"), openAllOrders, Day::rush));
    registry.add(entry(
        QStringLiteral("deliveryOrders.empty"), [](screens::Context &c, QWidget *s) { openSheet(c, s); }, Day::empty));
    registry.add(entry(QStringLiteral("deliveryOrders.emptyAll"), openAllOrders, Day::empty));
    // One entry for each order of dayOrders(), in the same order; each id must be one that pick()
    // finds, or the row would be drawn from a default order.
    for (const auto &[name, id] :
         {std::pair{"deliveryRow.new", "web-1"}, std::pair{"deliveryRow.placed", "own-1"},
          std::pair{"deliveryRow.pickup", "pick-1"}, std::pair{"deliveryRow.weDeliver", "self-1"},
          std::pair{"deliveryRow.rider", "rider-1"}, std::pair{"deliveryRow.delivered", "rider-2"},
          std::pair{"deliveryRow.verified", "rider-3"}}) {
        // A plain pointer for the lambda to copy. It points to a string literal, which lives as
        // long as the program, so it still holds when the entry is built later.
        const char *orderId = id;
        registry.add(
            entry(QString::fromLatin1(name), [orderId](screens::Context &c, QWidget *s) { showRow(c, s, orderId); }));
    }
    registry.add(entry(QStringLiteral("acceptSheet.new"), [](screens::Context &c, QWidget *s) {
        async::fireAndForget(showDeliveryAcceptSheet(s, c.restaurant.container(), pick(c, "web-1")),
                             QStringLiteral("screens"));
        settle();
    }));
    registry.add(entry(QStringLiteral("acceptSheet.custom"), [](screens::Context &c, QWidget *s) {
        async::fireAndForget(showDeliveryAcceptSheet(s, c.restaurant.container(), pick(c, "web-1")),
                             QStringLiteral("screens"));
        settle();
        // Opens the custom time and types 40 minutes, so the picture shows a typed time instead of
        // a preset one.
        tapAndFill(s, names::kAcceptCustom, names::kAcceptCustomEta, QStringLiteral("40"));
    }));
    registry.add(entry(QStringLiteral("rejectDialog.other"), [](screens::Context &, QWidget *s) {
        async::fireAndForget(showRejectReasonDialog(s), QStringLiteral("screens"));
        settle();
        // The tap on the "other" chip makes the text field visible, and filling it runs the
        // dialog's refresh(), which decides whether Reject is enabled.
        tapAndFill(s, names::kRejectOther, names::kRejectText, QStringLiteral("Heavy rain — no riders out"));
    }));
    // The order picked here already has a rider, so the sheet opens for a change of rider and not
    // for a first assignment.
    registry.add(entry(QStringLiteral("assignSheet.riders"), [](screens::Context &c, QWidget *s) {
        async::fireAndForget(showDeliveryAssignSheet(s, c.restaurant.container(), pick(c, "rider-1")),
                             QStringLiteral("screens"));
        settle();
    }));
    registry.add(entry(QStringLiteral("pickupPay.methods"), [](screens::Context &c, QWidget *s) {
        payPickup(c, s);
        settle();
    }));
    registry.add(entry(QStringLiteral("pickupPay.split"), [](screens::Context &c, QWidget *s) {
        payPickup(c, s);
        settle();
        // Split has to be tapped before the cash part is filled in; 200 stands for the cash, and
        // the rest of the amount is the card part.
        tapAndFill(s, names::kPickupPaySplit, names::kPickupPayCash, QStringLiteral("200"));
    }));
    // Opens the question directly, without running a settle. The message is made by the function
    // that words it for the settle flow, while the title and the button label are written out
    // here.
    registry.add(entry(QStringLiteral("pickupPay.billedElsewhere"), [](screens::Context &, QWidget *s) {
        ConfirmText text;
        text.title = QStringLiteral("Already billed elsewhere?");
        text.message = billedElsewhereText(QStringLiteral("ZRBC20007"));
        text.confirmLabel = QStringLiteral("Bill again anyway");
        text.destructive = true;
        openConfirmDialog(s, text);
        settle();
    }));
    // Goes three levels deep: the sheet, the rider's detail, then the verify button in it. The
    // rider has two delivered orders, of which rider-3 is already marked as verified.
    registry.add(entry(QStringLiteral("deliveryOrders.verify"), [](screens::Context &c, QWidget *s) {
        openSheet(c, s);
        click(s, names::handlerRow(QStringLiteral("rider-a")));
        click(s, names::kOrdersVerify);
    }));
}

// The kitchen live sheet (board wide and narrow, the day's orders, gate off), the edit order
// sheet and the customer dialogs with the saved-customer picker, for zerbano-screens.
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/widgets/app_text_field.h"
#include "features/cashier/customers/credit_customer_dialog.h"
#include "features/cashier/customers/customer_picker_sheet.h"
#include "features/cashier/customers/customer_providers.h"
#include "features/cashier/customers/delivery_details_dialog.h"
#include "features/cashier/customers/object_names.h"
#include "features/cashier/kitchen_live/kitchen_live_sheet.h"
#include "features/cashier/order_edit/edit_order_sheet.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "tools/screens/fixture/fixture_kitchen_orders.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>
#include <QLineEdit>

using namespace features::cashier;
using Orders = std::vector<WaiterOrder>;

namespace {

// Returns three customers, with UAE data for AE and Indian data for any other country. The order
// matters: the delivery screen types the phone of the first entry and the credit screen that of
// the second. Phones must be written in the form CustomerRepository::keyOf returns, because
// getByPhone compares them with its result. The third entry has an empty name, so a nameless
// customer is covered too.
std::vector<SavedCustomer> savedCustomers(const QString &country) {
    const bool uae = country == QLatin1String("AE");
    const DateTime now = FixtureRestaurant::now(country);
    // Dates count back from the fixture's own clock, so a daysAgo of 2 is two days before its now.
    auto customer = [&](QString phone, QString name, QString address, int64_t orders, int daysAgo) {
        return SavedCustomer{std::move(phone), std::move(name), std::move(address), orders, now.addDays(-daysAgo)};
    };
    if (uae)
        return {customer("971501234567", "Abdul Rahman", "Villa 12, Al Wasl Road, Jumeirah 1", 7, 0),
                customer("971552223344", "Fatima Noor", "Flat 1804, Marina Heights, Dubai Marina", 3, 2),
                customer("971509988776", "", "Office 3, Business Bay Tower", 1, 5)};
    return {customer("9876543210", "Ravi Kumar", "12 MG Road, 2nd Cross, Indiranagar", 7, 0),
            customer("9988776655", "Meera Nair", "Flat 4B, Lake View Apartments, HSR Layout", 3, 2),
            customer("9123456780", "", "Shop 3, Brigade Road", 1, 5)};
}

// Today's orders and cancellations from the fixture's kitchen orders.
struct Lists {
    Orders active;
    Orders today;
    Orders cancelled;
};

// Sorts the fixture's orders into the lists that signedIn feeds to the providers. A cancelled
// order goes into cancelled alone, any other into both active and today, and one extra billed
// order into today only.
Lists lists(const QString &country) {
    const DateTime now = FixtureRestaurant::now(country);
    Lists l;
    // Invented prices run from 120 to 320 before scaling, in steps of 40 chosen by item position
    // and name length. The first item with a five-letter name gets 120 + 40 * 5 = 320, or 38.4 for
    // AE. Prices already set are kept.
    const double scale = country == QLatin1String("AE") ? 0.12 : 1;
    for (WaiterOrder o : fixtureKitchenOrders(country, now)) {
        // The kitchen's orders carry no prices; the counter's cards show them.
        for (int i = 0; i < int(o.items.size()); ++i)
            if (o.items[i].price == 0) o.items[i].price = (120 + 40 * ((i + o.items[i].name.size()) % 6)) * scale;
        // The cancellation details are filled in here, with a time five minutes before now; the
        // continue then keeps the order out of active and today.
        if (o.status == OrderStatus::cancelled) {
            o.cancelReason = QStringLiteral("Customer left");
            o.cancelledBy = QStringLiteral("Meera");
            o.cancelledAt = now.addSeconds(-300);
            l.cancelled.push_back(o);
            continue;
        }
        l.active.push_back(o);
        l.today.push_back(o);
    }
    // back() needs a non-empty list, hence the check. The billed order is a copy of the last one
    // with a changed id, since the sheet keeps its cards by order id and two orders with the same
    // id would share one entry.
    if (!l.today.empty()) {
        WaiterOrder billed = l.today.back();
        billed.id += QStringLiteral("-b");
        billed.orderNumber = QStringLiteral("0031");
        billed.status = OrderStatus::billed;
        billed.billNumber = QStringLiteral("ZRBW0031");
        l.today.push_back(billed);
    }
    return l;
}

// Returns the setup step rather than running it, because the country is known only once the
// fixture is passed in. The provider overrides capture their data by value, as they are called
// after the setup step's locals are gone.
std::function<void(FixtureRestaurant &)> signedIn(bool gateOn) {
    return [gateOn](FixtureRestaurant &r) {
        const Lists l = lists(r.country());
        const auto customers = savedCustomers(r.country());
        using namespace features::waiter;
        r.signIn(r.ownerSession(),
                 {activeOrdersStreamProvider.overrideWith(
                      [l](state::Ref &) { return state::Stream<Orders>::value(l.active); }),
                  todayOrdersStreamProvider.overrideWith(
                      [l](state::Ref &) { return state::Stream<Orders>::value(l.today); }),
                  todayCancelledOrdersStreamProvider.overrideWith(
                      [l](state::Ref &) { return state::Stream<Orders>::value(l.cancelled); }),
                  features::dayclose::businessDayStartProvider.overrideWith(
                      [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
                  features::kitchen::kitchenDisplayGateProvider.overrideWith([gateOn](state::Ref &) {
                      return features::kitchen::KitchenGate{gateOn, std::nullopt};
                  }),
                  customerLookupsProvider.overrideWith([customers](state::Ref &) {
                      CustomerLookups lookups;
                      // Turns the typed number into its key, then searches the list in order; an
                      // unknown number gives nullopt. Nothing is awaited, so the lookup depends on
                      // no database or network.
                      lookups.getByPhone = [customers](QString phone) -> QCoro::Task<std::optional<SavedCustomer>> {
                          for (const auto &c : customers)
                              if (c.phone == CustomerRepository::keyOf(phone)) co_return c;
                          co_return std::nullopt;
                      };
                      lookups.getAll = [customers]() -> QCoro::Task<std::vector<SavedCustomer>> {
                          co_return customers;
                      };
                      // Each phone gets the same balance, whoever the customer is.
                      lookups.balanceFor = [](QString) { return 250.0; };
                      return lookups;
                  })});
    };
}

using screens::settle;

// Searches the whole window, so a field in a dialog opened over the page is found too. The line
// edit's name is the field's name plus ".input"; if there is none, nothing is typed. setText emits
// textChanged but not textEdited, so code listening only for the latter does not react.
void type(QWidget *within, const QString &field, const QString &text) {
    if (auto *edit = within->window()->findChild<QLineEdit *>(field + QStringLiteral(".input"))) edit->setText(text);
    settle();
}

screens::Entry entry(const QString &name, bool gateOn, std::function<void(screens::Context &, QWidget *)> state) {
    return screens::overBlankPage(name, signedIn(gateOn), std::move(state));
}

// The sheet's task completes only when the sheet closes, so it is started without waiting for it.
// The first settle lets the sheet appear before findChild looks for it, and the second lets a
// changed view take effect. Without a view, the sheet stays on the one it opens with.
void openLive(screens::Context &c, QWidget *screen, std::optional<KitchenLiveSheet::View> view = std::nullopt) {
    async::fireAndForget(showKitchenLiveSheet(screen, c.restaurant.container()), QStringLiteral("screens"));
    settle();
    if (auto *sheet = screen->window()->findChild<KitchenLiveSheet *>(); sheet && view) sheet->setView(*view);
    settle();
}

}  // namespace

void registerCashierKitchenLiveScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("cashier.kitchenLive.board"), true,
                       [](screens::Context &c, QWidget *screen) { openLive(c, screen); }));
    registry.add(entry(QStringLiteral("cashier.kitchenLive.orders"), true, [](screens::Context &c, QWidget *screen) {
        openLive(c, screen, KitchenLiveSheet::View::orders);
    }));
    // Takes the same steps as the board screen; only the gate differs, and no view is forced.
    registry.add(entry(QStringLiteral("cashier.kitchenLive.gateOff"), false,
                       [](screens::Context &c, QWidget *screen) { openLive(c, screen); }));
    registry.add(entry(QStringLiteral("cashier.editOrder"), true, [](screens::Context &c, QWidget *screen) {
        // Built again here because signedIn keeps its own lists inside the overrides.
        const Lists l = lists(c.restaurant.country());
        WaiterOrder order = l.active.empty() ? WaiterOrder() : l.active.front();
        // The loop does not stop at a match, so the last placed order with two or more items wins:
        // if the second and fifth qualify, the fifth is edited. With no match the first active
        // order stays, and with no active orders a default one.
        for (const auto &o : l.active)
            if (o.status == OrderStatus::placed && o.items.size() >= 2) order = o;
        async::fireAndForget(showEditOrderSheet(screen, c.restaurant.container(), order), QStringLiteral("screens"));
        settle();
    }));
    registry.add(entry(QStringLiteral("cashier.deliveryDialog"), true, [](screens::Context &c, QWidget *screen) {
        openCustomerDetails<DeliveryDetailsDialog>(screen, c.restaurant.container(),
                                                   DeliveryInfo{QString(), QString(), QString()});
        settle();
        // This number belongs to a customer that getByPhone knows, so the lookup has a match to
        // return. It is typed after settle, once the dialog's field can be found.
        type(screen, customer_names::deliveryPhone, savedCustomers(c.restaurant.country()).front().phone);
    }));
    registry.add(entry(QStringLiteral("cashier.customerPicker"), true, [](screens::Context &c, QWidget *screen) {
        openCustomerDetails<DeliveryDetailsDialog>(screen, c.restaurant.container(), std::nullopt);
        settle();
        // The button is found as a plain QWidget, so click is invoked by name through the
        // meta-object; the compiler does not check that the widget has it.
        if (auto *search = screen->window()->findChild<QWidget *>(customer_names::deliverySearch))
            QMetaObject::invokeMethod(search, "click");
        settle();
    }));
    registry.add(entry(QStringLiteral("cashier.creditDialog"), true, [](screens::Context &c, QWidget *screen) {
        openCustomerDetails<CreditCustomerDialog>(screen, c.restaurant.container(), std::nullopt);
        settle();
        // at(1) takes the second customer and throws if savedCustomers ever returns fewer than
        // two.
        type(screen, customer_names::creditPhone, savedCustomers(c.restaurant.country()).at(1).phone);
    }));
}

// The Reports screen (each section with the fixture's bills and on an empty period; the partner detail
// per tax mode, late and many voids, the tax with its input failing, purchases and the credit book
// under a shift, an overdue business day, the phone's chip strip) and the order audit page in each
// of its states, for zerbano-screens.
#include "core/database/repositories/parties_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/state/provider_container.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/accounts/accounts_repository.h"
#include "features/credit/parties_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_providers.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/menu/menu_providers.h"
#include "features/report_screens/order_audit_screen.h"
#include "features/report_screens/reports_screen.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "tools/screens/fixture/fixture_day.h"
#include "tools/screens/fixture/fixture_purchases.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace {

using namespace features::report_screens;
namespace rp = features::reports;
using features::cashier::OrderEdit;
using Edits = std::vector<OrderEdit>;

// Runs the event loop in repeated rounds, because handling one event may queue the next. It does
// not wait for time to pass: work behind a timer that is not yet due stays undone.
void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// Three edits, newest first, at 30, 60 and 90 minutes before the fixture's now. The second and
// third start as copies of the first, so a field added to it shows up in both unless they set it
// again; the person is carried over this way.
std::vector<OrderEdit> fixtureEdits(const FixtureRestaurant &r) {
    const DateTime now = FixtureRestaurant::now(r.country());
    OrderEdit removed;
    removed.id = "e1";
    removed.orderId = "o-17";
    removed.orderNumber = "17";
    removed.itemName = "Paneer Tikka";
    removed.quantity = 1;
    removed.price = r.country() == QLatin1String("AE") ? 32 : 280;
    removed.reason = "Customer changed mind";
    removed.by = "Meera Nair";
    removed.at = now.addSeconds(-1800);
    OrderEdit cancelled = removed;
    cancelled.id = "e2";
    cancelled.action = "cancelled";
    cancelled.orderId = "o-18";
    cancelled.orderNumber = "18";
    cancelled.itemName = "2x Masala Chai, 1x Veg Samosa";
    cancelled.quantity = 3;
    cancelled.price = r.country() == QLatin1String("AE") ? 6 : 40;
    cancelled.reason = "Guest left";
    cancelled.billNumber = "";
    cancelled.at = now.addSeconds(-3600);
    OrderEdit revised = removed;
    revised.id = "e3";
    revised.action = "bill_revised";
    revised.itemName = "Bill revised after printing";
    revised.billNumber = "INV-0012";
    // Here the price is the change of the total, 500 - 520 = -20, and unlike in the other two it
    // does not vary with the country.
    revised.price = -20;
    revised.reason = "Order edited: total 520.00 → 500.00";
    revised.at = now.addSeconds(-5400);
    return {removed, cancelled, revised};
}

// What one entry changes about the signed-in restaurant. Without edits the sample edits are used;
// without before or extra that step is left out. The shifts field counts only while todaysShifts
// is false. audit fills the fields by position, so their order must be kept.
struct Setup {
    std::optional<DateTime> lastClose;
    std::vector<CashSession> shifts;
    std::function<state::Stream<Edits>(const FixtureRestaurant &)> edits;
    std::function<void(FixtureRestaurant &)> before;
    std::function<std::vector<state::Override>(const FixtureRestaurant &)> extra;
    // Today's bills rung in the fixture day's two shifts, and those shifts as today's.
    bool todaysShifts = false;
};

// Returns the step that signs the owner in, with its own copy of the setup because it runs later.
// The order matters: the shifts come first since an override needs them, signIn takes the
// overrides, and before runs last, as it works on the container of the signed-in restaurant.
std::function<void(FixtureRestaurant &)> signedIn(Setup setup) {
    return [setup](FixtureRestaurant &r) {
        const std::vector<CashSession> shifts = setup.todaysShifts ? fixture_day::closedShiftsOfToday(r) : setup.shifts;
        // Stands in for the cloud sync: it succeeds at once and gives the last sync as a minute
        // ago, so syncing bills needs no network.
        features::local_data::BillSyncServices billSync;
        billSync.syncFromCloud = [](bool) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); };
        billSync.lastBillSyncAt = [] { return std::optional<DateTime>(DateTime::now().addSeconds(-60)); };
        billSync.onSynced = [] {};
        const auto edits = setup.edits;
        // The provider's function below runs later and holds this bare pointer, so the restaurant
        // must still exist whenever the edits are read.
        FixtureRestaurant *restaurant = &r;
        std::optional<DateTime> close = setup.lastClose;
        std::vector<state::Override> overrides = setup.extra ? setup.extra(r) : std::vector<state::Override>{};
        overrides.insert(overrides.end(), {features::local_data::billSyncServicesProvider.overrideWithValue(billSync),
                  features::dayclose::businessDayStartProvider.overrideWithValue(
                      state::AsyncValue<std::optional<DateTime>>::data(close)),
                  features::dayclose::todaysShiftsProvider.overrideWithValue(
                      state::AsyncValue<std::vector<CashSession>>::data(shifts)),
                  features::cashier::orderEditsProvider.overrideWith(
                      [edits, restaurant](state::Ref &, features::cashier::OrderEditRange) {
                          return edits ? edits(*restaurant) : state::Stream<Edits>::value(fixtureEdits(*restaurant));
                      })});
        r.signIn(r.ownerSession(), overrides);
        if (setup.before) setup.before(r);
    };
}

// Describes a Reports entry in three steps: sign in with the setup, build the screen, then bring
// it to its section. The optional shown runs after the section is selected, for state that has to
// be set with the screen already up.
screens::Entry reports(const QString &name, Setup setup, const QString &section, int forms = screens::bothForms,
                       std::function<void(FixtureRestaurant &)> shown = {}) {
    screens::Entry e;
    e.name = name;
    e.forms = forms;
    e.signIn = signedIn(std::move(setup));
    e.build = [](screens::Context &c) -> QWidget * { return new ReportsScreen(c.restaurant.container()); };
    e.state = [section, shown](screens::Context &c, QWidget *screen) {
        settle();
        if (auto *reportsScreen = qobject_cast<ReportsScreen *>(screen)) reportsScreen->selectSection(section);
        settle();
        if (shown) {
            shown(c.restaurant);
            settle();
        }
    };
    return e;
}

void saveBill(FixtureRestaurant &r, Bill bill) {
    r.runToEnd(BillRepository().save(std::make_shared<Bill>(std::move(bill))));
}

// Subtotal equals total, so the bill has no tax or discount until the caller changes it. The id
// doubles as the bill number, and the order type starts as delivery.
Bill fixtureBill(const FixtureRestaurant &r, const QString &id, double total, const QString &method, int hoursAgo) {
    Bill b;
    b.id = id;
    b.billNumber = id;
    b.total = total;
    b.subtotal = total;
    b.paymentMethod = method;
    b.orderType = QStringLiteral("Delivery");
    b.dateTime = FixtureRestaurant::now(r.country()).addSeconds(-int64_t(hoursAgo) * 3600);
    b.staffName = QStringLiteral("Meera");
    return b;
}

// The partners' orders of the last days, their rates and further charges; `taxMode` 0 leaves the
// tax out of the prices, 1 keeps it in, 2 mixes both.
std::function<void(FixtureRestaurant &)> partnerOrders(int taxMode) {
    return [taxMode](FixtureRestaurant &r) {
        auto &settings = r.container().notifier(settingsProvider);
        // The third channel is enabled but gets neither a rate nor an order, so the report also
        // meets a partner without figures.
        const QStringList channels{"talabat", "deliveroo", "careem"};
        const std::vector<ChannelCharge> charges{{"talabat", "Marketing", ChargeBasis::perOrder, 1.5},
                                                 {"talabat", "Listing", ChargeBasis::flatPerWeek, 50}};
        // The coroutine reads its captures through the lambda, a temporary that ends with this
        // statement, so it relies on runToEnd finishing the task before it returns. The settings
        // are awaited one by one, so each write is done before the next begins.
        r.runToEnd([&]() -> QCoro::Task<> {
            co_await settings.setEnabledChannels(channels);
            co_await settings.setChannelCommission(QStringLiteral("talabat"), 18);
            co_await settings.setChannelCommission(QStringLiteral("deliveroo"), 22);
            co_await settings.setChannelCharges(QStringLiteral("talabat"), charges);
        }());
        const bool uae = r.country() == QLatin1String("AE");
        const double unit = uae ? 1 : 10;
        const char *dishes[] = {"Chicken Shawarma", "Falafel Wrap", "Hummus", "Mutabbal", "Mint Lemonade", "Kunafa"};
        for (int i = 0; i < 12; ++i) {
            // The first partner gets 8 of the 12 orders, the other those with i = 2, 5, 8 and 11.
            // They lie 2 + 11 × i hours back, from 2 to 123 hours.
            const bool talabat = i % 3 != 2;
            Bill b = fixtureBill(r, QStringLiteral("ON-%1").arg(i + 1), 0,
                                 talabat ? QStringLiteral("TalabatSettlement") : QStringLiteral("DeliverooSettlement"), 2 + i * 11);
            BillItem line;
            line.name = QString::fromLatin1(dishes[i % 6]);
            line.price = (24 + 6 * (i % 4)) * unit;
            line.quantity = 1 + i % 3;
            if (i % 4 == 1) line.variationName = QStringLiteral("Large");
            b.items.push_back(line);
            b.subtotal = line.price * double(line.quantity);
            b.discountAmount = i == 4 ? 5 * unit : 0;
            b.vatInclusive = taxMode == 1 || (taxMode == 2 && i % 2 == 0);
            b.cgst = b.subtotal * 0.05;
            // For i = 4 with a unit of 1: 24 × 2 = 48, less the discount of 5, gives 43 with the
            // tax inside the price and 43 + 2.4 = 45.4 with the tax on top. The tax figure is
            // stored in both cases, worked out before the discount.
            b.total = b.subtotal - b.discountAmount + (b.vatInclusive ? 0 : b.cgst);
            b.channel = talabat ? QStringLiteral("talabat") : QStringLiteral("deliveroo");
            saveBill(r, b);
        }
        Bill cancelled = fixtureBill(r, "ON-99", 46 * unit, "TalabatSettlement", 5);
        cancelled.isCancelled = true;
        cancelled.cancelledAt = FixtureRestaurant::now(r.country()).addSeconds(-4 * 3600);
        cancelled.cancelReason = QStringLiteral("Rider did not come");
        saveBill(r, cancelled);
        // The orders reach back more than five days, so a report on today would leave most of them
        // out.
        r.container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::week);
    };
}

// 64 bills cancelled today and three rung yesterday and cancelled this morning.
void manyVoids(FixtureRestaurant &r) {
    const double unit = r.country() == QLatin1String("AE") ? 1 : 10;
    const DateTime now = FixtureRestaurant::now(r.country());
    // The bills are rung 5 to 68 minutes ago, a minute apart, and cancelled two minutes later, so
    // none is cancelled in the future. They stay within today as long as the fixture's now is past
    // 01:08.
    for (int i = 0; i < 64; ++i) {
        Bill b = fixtureBill(r, QStringLiteral("VX-%1").arg(i + 1, 3, 10, QLatin1Char('0')), (18 + i % 7 * 4) * unit, "Cash", 0);
        b.dateTime = now.addSeconds(-60 * (i + 5));
        b.isCancelled = true;
        b.cancelledAt = b.dateTime.addSeconds(120);
        // One bill in three has no reason, starting with i = 2, so the list shows voids with and
        // without one.
        b.cancelReason = i % 3 == 0 ? QStringLiteral("Customer left") : i % 3 == 1 ? QStringLiteral("Wrong order") : QString();
        b.cancelledBy = i % 2 ? QStringLiteral("Meera") : QStringLiteral("Arjun");
        saveBill(r, b);
    }
    for (int i = 0; i < 3; ++i) {
        Bill b = fixtureBill(r, QStringLiteral("VL-%1").arg(i + 1), (40 + 10 * i) * unit, "Card", 0);
        // Rung at 22:00, 21:00 and 20:00 yesterday and cancelled at 08:00, 09:00 and 10:00 today,
        // so the day of the sale and the day of the cancellation differ.
        b.dateTime = now.startOfDay().addSeconds(-3600 * (2 + i));
        b.isCancelled = true;
        b.cancelledAt = now.startOfDay().addSeconds(3600 * (8 + i));
        b.cancelReason = QStringLiteral("Guest disputed the bill");
        b.cancelledBy = QStringLiteral("Meera");
        saveBill(r, b);
    }
}

// The restaurant's purchase bills of the period asked for (today: two from shift-1's drawer and
// the other shift's, one paid without the drawer, one on credit); or, failing, a cloud that
// cannot be reached.
state::Override purchasesOfTheDay(const FixtureRestaurant &r, bool failing = false) {
    const std::vector<PurchaseBill> bills = fixturePurchaseBills(r.country());
    return rp::vatPurchasesReaderProvider.overrideWithValue(
        rp::PurchaseBillsDated([bills, failing](DateTime from, DateTime to) -> QCoro::Task<std::vector<PurchaseBill>> {
            // Thrown inside the coroutine, so it reaches the caller when the task is awaited and
            // not at the call itself.
            if (failing) throw std::runtime_error("the cloud could not be reached");
            // Both ends count: a bill dated exactly at from or at to is included.
            std::vector<PurchaseBill> dated;
            for (const PurchaseBill &b : bills)
                if (!b.date.isBefore(from) && !to.isBefore(b.date)) dated.push_back(b);
            co_return dated;
        }));
}

// The credit book of the day: paid and received through shift-1's drawer, a pay-later bill and a
// credit purchase without money, one received through the other shift.
void creditBook(FixtureRestaurant &r) {
    // The entry ids are the link to creditMovements: ce-1 and ce-4 have a movement in shift-1 and
    // ce-5 one in shift-2, while ce-2 and ce-3 have none. Change an id in both places.
    const DateTime now = FixtureRestaurant::now(r.country());
    const double unit = r.country() == QLatin1String("AE") ? 1 : 10;
    Party metro;
    metro.id = QStringLiteral("party-metro");
    metro.name = QStringLiteral("Metro Wholesale");
    metro.entries = {PartyEntry{"ce-1", 420 * unit, "gave", now.addSeconds(-5 * 3600), "Vegetables"},
                     PartyEntry{"ce-2", 180 * unit, "got", now.addSeconds(-3 * 3600), "Credit purchase of oil"}};
    Party anil;
    anil.id = QStringLiteral("party-anil");
    anil.name = QStringLiteral("Anil Kumar");
    anil.entries = {PartyEntry{"ce-3", 95 * unit, "gave", now.addSeconds(-4 * 3600), "Pay-later dinner bill"},
                    PartyEntry{"ce-4", 60 * unit, "got", now.addSeconds(-2 * 3600), "Settled part of the bill"},
                    PartyEntry{"ce-5", 40 * unit, "got", now.addSeconds(-1 * 3600), ""}};
    r.runToEnd(PartiesRepository().save(metro));
    r.runToEnd(PartiesRepository().save(anil));
    // The parties were saved straight to the repository, so the provider has to read them again.
    r.container().notifier(features::credit::partiesProvider).reload();
}

// One movement for each credit entry where money changed hands, naming its shift and method. The
// amounts stand in creditBook and are not repeated here.
state::Override creditMovements() {
    const auto movement = [](const char *ref, const char *session, const char *method) {
        AccountMovement m;
        m.refId = QString::fromLatin1(ref);
        m.tillSessionId = QString::fromLatin1(session);
        m.method = QString::fromLatin1(method);
        return m;
    };
    return features::accounts::accountMovementsProvider.overrideWithValue(state::AsyncValue<std::vector<AccountMovement>>::data(
        {movement("ce-5", "shift-2", "Cash"), movement("ce-4", "shift-1", "UPI"), movement("ce-1", "shift-1", "Cash")}));
}

// The delivery desk's figures of the period: two riders and the pickups.
state::Override deliveriesOfThePeriod(const FixtureRestaurant &r) {
    const double unit = r.country() == QLatin1String("AE") ? 1 : 10;
    features::delivery::DeliveryReport report;
    // The figures agree with each other and should be changed together. Cash and card make the
    // order value, 812 + 574 = 1386, and the collected sum, 744 + 524 = 1268. The three rows add
    // up to the collected line: 642 + 431 + 195 = 1268 over 5 + 3 + 2 = 10 orders. One of the 11
    // orders, worth 118, is left uncollected.
    report.ordersCount = 11;
    report.ordersValue = 1'386 * unit;
    report.ordersCash = 812 * unit;
    report.ordersCard = 574 * unit;
    report.ordersTax = 66 * unit;
    report.collected = {10, 1'268 * unit, 744 * unit, 524 * unit, 90 * unit};
    report.perBoy = {{QStringLiteral("Ravi Kumar"), {5, 642 * unit, 402 * unit, 240 * unit, 50 * unit}},
                     {QStringLiteral("Salim Khan"), {3, 431 * unit, 152 * unit, 279 * unit, 30 * unit}},
                     {QStringLiteral("Pickup"), {2, 195 * unit, 190 * unit, 5 * unit, 10 * unit}}};
    return features::delivery::reportDeliveryProvider.overrideWithValue(report);
}

// Limits the report to one shift. The entries that use it also switch todaysShifts on, and the id
// is the one creditMovements uses.
void shiftOne(FixtureRestaurant &r) {
    r.container().notifier(rp::reportShiftProvider).setState(rp::ReportShiftFilter{"shift-1", "Day 1 · Meera"});
}

// A period with no bills at all: a custom range long before the fixture's bills.
void emptyPeriod(FixtureRestaurant &r) {
    // A single day, with the same midnight at both ends. At 150 days back it is still inside the
    // six months that the custom picker offers.
    const DateTime far = FixtureRestaurant::now(r.country()).addDays(-150).startOfDay();
    // The range is set before the period, so that the period is not custom while no range is
    // there.
    r.container().notifier(rp::reportCustomRangeProvider).setState(rp::DateRange{far, far});
    r.container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::custom);
}

// Stock counts on the first three dishes of the menu, one of them running low.
void stockCounts(FixtureRestaurant &r) {
    auto &menu = r.container().notifier(features::menu::menuItemsProvider);
    // A copy of the list, because each update below may change the provider's own. A menu with
    // fewer than three dishes ends the loop early.
    const features::menu::MenuItems items = r.container().read(features::menu::menuItemsProvider);
    const int64_t counts[] = {3, 24, 60};
    for (size_t i = 0; i < items.size() && i < 3; ++i) {
        MenuItem item = items[i];
        item.stock = counts[i];
        r.runToEnd(menu.update(item));
    }
}

// Two bills cancelled today, one with its reason and who cancelled it.
void voidsOfToday(FixtureRestaurant &r) {
    const bool uae = r.country() == QLatin1String("AE");
    Bill wrong = fixtureBill(r, QStringLiteral("V-101"), uae ? 58 : 520, QStringLiteral("Cash"), 3);
    wrong.orderType = QStringLiteral("Dining");
    wrong.isCancelled = true;
    wrong.cancelReason = QStringLiteral("Wrong table");
    wrong.cancelledBy = QStringLiteral("Meera Nair");
    wrong.cancelledAt = wrong.dateTime.addSeconds(600);
    saveBill(r, wrong);
    // Has no reason, no person and no time of cancellation, so the list also meets a void without
    // details.
    Bill left = fixtureBill(r, QStringLiteral("V-102"), uae ? 24 : 180, QStringLiteral("Card"), 2);
    left.orderType = QStringLiteral("Parcel");
    left.isCancelled = true;
    saveBill(r, left);
}

void monthPeriod(FixtureRestaurant &r) {
    r.container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::month);
}

// There is no state step here: the edits stream decides what the page shows, and an empty function
// stands for the sample edits.
screens::Entry audit(const QString &name, std::function<state::Stream<Edits>(const FixtureRestaurant &)> edits) {
    screens::Entry e;
    e.name = name;
    e.signIn = signedIn({std::nullopt, {}, std::move(edits), {}});
    e.build = [](screens::Context &c) -> QWidget * { return new OrderAuditScreen(c.restaurant.container()); };
    return e;
}

}  // namespace

// Registers each section twice, such as "reports.summary" with bills and "reports.summary.empty"
// on a period without them, then the special cases and the audit page. Setups are copied into the
// entries, so one local setup can serve several.
void registerReportScreensScreens(screens::Registry &registry) {
    const QStringList sections{"summary", "sales",   "items", "category", "payment", "vat",   "purchases",
                               "credit",  "pnl",     "delivery", "online", "counter", "stock", "voids",
                               "staff",   "audit",   "bills", "tillcounter"};
    for (const QString &key : sections) {
        Setup full;
        full.todaysShifts = true;
        // A function left empty counts as not set, and signedIn skips it. Sales takes the month
        // here, while "reports.salesToday" below leaves the period alone.
        full.before = key == QLatin1String("sales") ? std::function<void(FixtureRestaurant &)>(monthPeriod)
                                                    : std::function<void(FixtureRestaurant &)>();
        // The section is listed only with counter billing, so the number of counters is set to 2.
        // The write goes past the settings notifier, which therefore has to reload.
        if (key == QLatin1String("tillcounter"))
            full.before = [](FixtureRestaurant &r) {
                r.runToEnd(SettingsRepository().updateBillingCounters(2));
                r.container().notifier(settingsProvider).reload();
            };
        if (key == QLatin1String("online")) full.before = partnerOrders(0);
        if (key == QLatin1String("credit")) {
            full.before = creditBook;
            full.extra = [](const FixtureRestaurant &) { return std::vector<state::Override>{creditMovements()}; };
        }
        if (key == QLatin1String("delivery"))
            full.extra = [](const FixtureRestaurant &r) { return std::vector<state::Override>{deliveriesOfThePeriod(r)}; };
        if (key == QLatin1String("stock")) full.before = stockCounts;
        if (key == QLatin1String("voids")) full.before = voidsOfToday;
        if (key == QLatin1String("vat") || key == QLatin1String("purchases"))
            full.extra = [](const FixtureRestaurant &r) { return std::vector<state::Override>{purchasesOfTheDay(r)}; };
        registry.add(reports(QStringLiteral("reports.") + key, full, key));
        Setup empty;
        empty.before = emptyPeriod;
        // Outside the UAE the online section exists only with a partner enabled, so the empty case
        // still switches one on before it moves to the empty period.
        if (key == QLatin1String("online"))
            empty.before = [](FixtureRestaurant &r) {
                auto &settings = r.container().notifier(settingsProvider);
                const QStringList channels{"talabat"};
                r.runToEnd([&]() -> QCoro::Task<> { co_await settings.setEnabledChannels(channels); }());
                emptyPeriod(r);
            };
        // The empty list has to be given explicitly: leaving edits unset would bring in the sample
        // edits.
        empty.edits = [](const FixtureRestaurant &) { return state::Stream<Edits>::value({}); };
        registry.add(reports(QStringLiteral("reports.") + key + QStringLiteral(".empty"), empty, key));
    }
    const char *taxModes[] = {"exclusive", "inclusive", "mixed"};
    // The names follow the tax modes of partnerOrders by index: 0 exclusive, 1 inclusive, 2 mixed.
    // The partner is picked in the shown step, once the online section has been selected.
    for (int mode = 0; mode < 3; ++mode) {
        Setup partners;
        partners.before = partnerOrders(mode);
        registry.add(reports(QStringLiteral("reports.online.detail.") + QString::fromLatin1(taxModes[mode]), partners,
                             QStringLiteral("online"), screens::bothForms, [](FixtureRestaurant &r) {
                                 r.container().notifier(rp::onlineReportChannelProvider).setState(QStringLiteral("talabat"));
                             }));
    }
    Setup voids;
    voids.before = manyVoids;
    registry.add(reports(QStringLiteral("reports.voids.late"), voids, QStringLiteral("voids")));
    Setup failedInput;
    failedInput.extra = [](const FixtureRestaurant &r) { return std::vector<state::Override>{purchasesOfTheDay(r, true)}; };
    registry.add(reports(QStringLiteral("reports.vat.failedInput"), failedInput, QStringLiteral("vat")));
    registry.add(reports(QStringLiteral("reports.purchases.failed"), failedInput, QStringLiteral("purchases")));
    // The entry is first made with an empty setup, for its build and state steps, and then its
    // sign-in is replaced.
    for (const QString key : {"purchases", "credit"}) {
        screens::Entry shift = reports(QStringLiteral("reports.") + key + QStringLiteral(".shift"), {}, key);
        shift.signIn = [](FixtureRestaurant &r) {
            Setup s;
            s.todaysShifts = true;
            // A setup has a single before step, so the two are joined in one function.
            s.before = [](FixtureRestaurant &f) {
                creditBook(f);
                shiftOne(f);
            };
            s.extra = [](const FixtureRestaurant &f) {
                return std::vector<state::Override>{purchasesOfTheDay(f), creditMovements()};
            };
            signedIn(s)(r);
        };
        registry.add(shift);
    }
    Setup hourly;
    hourly.todaysShifts = true;
    registry.add(reports(QStringLiteral("reports.salesToday"), hourly, QStringLiteral("sales")));

    screens::Entry scopedEntry = reports(QStringLiteral("reports.shiftScoped"), {}, QStringLiteral("summary"));
    scopedEntry.signIn = [](FixtureRestaurant &r) {
        Setup s;
        s.todaysShifts = true;
        // Depends on the restaurant's own now, so the setup is made inside the sign-in step, where
        // the restaurant is at hand.
        s.lastClose = FixtureRestaurant::now(r.country()).addSeconds(-7 * 3600);
        s.before = shiftOne;
        signedIn(s)(r);
    };
    registry.add(scopedEntry);

    screens::Entry overdue = reports(QStringLiteral("reports.overdueDay"), {}, QStringLiteral("summary"));
    overdue.signIn = [](FixtureRestaurant &r) {
        Setup s;
        // 40 hours is more than a day and a half since the last close, against 7 hours in the
        // entry above.
        s.lastClose = FixtureRestaurant::now(r.country()).addSeconds(-40 * 3600);
        signedIn(s)(r);
    };
    registry.add(overdue);

    screens::Entry picker = reports(QStringLiteral("reports.rangePicker"), {}, QStringLiteral("summary"));
    // Replaces the state step whole, so the section named above is not selected. The chip is found
    // by its object name; without it nothing is clicked and the screen stays as it is.
    picker.state = [](screens::Context &, QWidget *screen) {
        settle();
        if (auto *chip = screen->findChild<QAbstractButton *>(QStringLiteral("reports.period.custom"))) chip->click();
        settle();
    };
    registry.add(picker);

    registry.add(audit(QStringLiteral("orderAudit.list"), {}));
    registry.add(audit(QStringLiteral("orderAudit.empty"),
                       [](const FixtureRestaurant &) { return state::Stream<Edits>::value({}); }));
    // The stream reports its error as soon as it is listened to and never sends a value.
    registry.add(audit(QStringLiteral("orderAudit.error"), [](const FixtureRestaurant &) {
        return state::Stream<Edits>([](auto, auto onError) {
            onError(std::make_exception_ptr(std::runtime_error("Could not reach the cloud")));
            return state::Subscription();
        });
    }));
    // Neither callback is ever called, so the page keeps waiting for its first value.
    registry.add(audit(QStringLiteral("orderAudit.loading"), [](const FixtureRestaurant &) {
        return state::Stream<Edits>([](auto, auto) { return state::Subscription(); });
    }));
}

// The Reports screen (each section with the fixture's bills and on an empty period, a shift in
// scope, an overdue business day, the phone's chip strip) and the order audit page in each of its
// states, for zerbano-screens.
#include "core/database/repositories/settings_repository.h"
#include "core/state/provider_container.h"
#include "features/cashier/customers/order_edit_log.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/report_screens/order_audit_screen.h"
#include "features/report_screens/reports_screen.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace {

using namespace features::report_screens;
namespace rp = features::reports;
using features::cashier::OrderEdit;
using Edits = std::vector<OrderEdit>;

void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

CashSession fixtureShift(const FixtureRestaurant &r, const QString &id, int64_t number, const QString &counter,
                         int hoursAgo, bool open) {
    CashSession s;
    s.sessionId = id;
    s.status = open ? QStringLiteral("open") : QStringLiteral("closed");
    s.cashierName = number == 1 ? QStringLiteral("Meera Nair") : QStringLiteral("Arjun Rao");
    s.openedAt = FixtureRestaurant::now(r.country()).addSeconds(-int64_t(hoursAgo) * 3600);
    if (!open) s.closedAt = s.openedAt.addSeconds(4 * 3600);
    s.shiftNumber = number;
    s.counterId = counter;
    return s;
}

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
    revised.price = -20;
    revised.reason = "Order edited: total 520.00 → 500.00";
    revised.at = now.addSeconds(-5400);
    return {removed, cancelled, revised};
}

struct Setup {
    std::optional<DateTime> lastClose;
    std::vector<CashSession> shifts;
    std::function<state::Stream<Edits>(const FixtureRestaurant &)> edits;
    std::function<void(FixtureRestaurant &)> before;
};

std::function<void(FixtureRestaurant &)> signedIn(Setup setup) {
    return [setup](FixtureRestaurant &r) {
        features::local_data::BillSyncServices billSync;
        billSync.syncFromCloud = [](bool) -> QCoro::Task<bool> { co_return true; };
        billSync.lastBillSyncAt = [] { return std::optional<DateTime>(DateTime::now().addSeconds(-60)); };
        billSync.onSynced = [] {};
        const auto edits = setup.edits;
        FixtureRestaurant *restaurant = &r;
        std::optional<DateTime> close = setup.lastClose;
        r.signIn(r.ownerSession(),
                 {features::local_data::billSyncServicesProvider.overrideWithValue(billSync),
                  features::dayclose::businessDayStartProvider.overrideWithValue(
                      state::AsyncValue<std::optional<DateTime>>::data(close)),
                  features::dayclose::todaysShiftsProvider.overrideWithValue(
                      state::AsyncValue<std::vector<CashSession>>::data(setup.shifts)),
                  features::cashier::orderEditsProvider.overrideWith(
                      [edits, restaurant](state::Ref &, features::cashier::OrderEditRange) {
                          return edits ? edits(*restaurant) : state::Stream<Edits>::value(fixtureEdits(*restaurant));
                      })});
        if (setup.before) setup.before(r);
    };
}

screens::Entry reports(const QString &name, Setup setup, const QString &section, int forms = screens::bothForms) {
    screens::Entry e;
    e.name = name;
    e.forms = forms;
    e.signIn = signedIn(std::move(setup));
    e.build = [](screens::Context &c) -> QWidget * { return new ReportsScreen(c.restaurant.container()); };
    e.state = [section](screens::Context &, QWidget *screen) {
        settle();
        if (auto *reportsScreen = qobject_cast<ReportsScreen *>(screen)) reportsScreen->selectSection(section);
        settle();
    };
    return e;
}

// A period with no bills at all: a custom range long before the fixture's bills.
void emptyPeriod(FixtureRestaurant &r) {
    const DateTime far = FixtureRestaurant::now(r.country()).addDays(-150).startOfDay();
    r.container().notifier(rp::reportCustomRangeProvider).setState(rp::DateRange{far, far});
    r.container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::custom);
}

void monthPeriod(FixtureRestaurant &r) {
    r.container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::month);
}

screens::Entry audit(const QString &name, std::function<state::Stream<Edits>(const FixtureRestaurant &)> edits) {
    screens::Entry e;
    e.name = name;
    e.signIn = signedIn({std::nullopt, {}, std::move(edits), {}});
    e.build = [](screens::Context &c) -> QWidget * { return new OrderAuditScreen(c.restaurant.container()); };
    return e;
}

}  // namespace

void registerReportScreensScreens(screens::Registry &registry) {
    const QStringList sections{"summary", "sales", "items", "category", "payment", "vat",   "purchases",
                               "pnl",     "counter", "stock", "voids",  "staff",   "audit", "bills", "tillcounter"};
    for (const QString &key : sections) {
        Setup full;
        full.before = key == QLatin1String("sales") ? std::function<void(FixtureRestaurant &)>(monthPeriod)
                                                    : std::function<void(FixtureRestaurant &)>();
        if (key == QLatin1String("tillcounter"))
            full.before = [](FixtureRestaurant &r) {
                r.runToEnd(SettingsRepository().updateBillingCounters(2));
                r.container().notifier(settingsProvider).reload();
            };
        registry.add(reports(QStringLiteral("reports.") + key, full, key));
        Setup empty;
        empty.before = emptyPeriod;
        empty.edits = [](const FixtureRestaurant &) { return state::Stream<Edits>::value({}); };
        registry.add(reports(QStringLiteral("reports.") + key + QStringLiteral(".empty"), empty, key));
    }
    Setup hourly;
    registry.add(reports(QStringLiteral("reports.salesToday"), hourly, QStringLiteral("sales")));

    Setup scoped;
    scoped.shifts = {};
    scoped.before = [](FixtureRestaurant &r) {
        r.container().notifier(rp::reportShiftProvider).setState(rp::ReportShiftFilter{"shift-1", "Day 1 · Meera"});
    };
    screens::Entry scopedEntry = reports(QStringLiteral("reports.shiftScoped"), scoped, QStringLiteral("summary"));
    scopedEntry.signIn = [](FixtureRestaurant &r) {
        Setup s;
        s.shifts = {fixtureShift(r, "shift-1", 1, "1", 6, false), fixtureShift(r, "shift-2", 2, "2", 2, true)};
        s.lastClose = FixtureRestaurant::now(r.country()).addSeconds(-7 * 3600);
        s.before = [](FixtureRestaurant &f) {
            f.container().notifier(rp::reportShiftProvider).setState(rp::ReportShiftFilter{"shift-1", "Day 1 · Meera"});
        };
        signedIn(s)(r);
    };
    registry.add(scopedEntry);

    screens::Entry overdue = reports(QStringLiteral("reports.overdueDay"), {}, QStringLiteral("summary"));
    overdue.signIn = [](FixtureRestaurant &r) {
        Setup s;
        s.lastClose = FixtureRestaurant::now(r.country()).addSeconds(-40 * 3600);
        signedIn(s)(r);
    };
    registry.add(overdue);

    screens::Entry picker = reports(QStringLiteral("reports.rangePicker"), {}, QStringLiteral("summary"));
    picker.state = [](screens::Context &, QWidget *screen) {
        settle();
        if (auto *chip = screen->findChild<QAbstractButton *>(QStringLiteral("reports.period.custom"))) chip->click();
        settle();
    };
    registry.add(picker);

    registry.add(audit(QStringLiteral("orderAudit.list"), {}));
    registry.add(audit(QStringLiteral("orderAudit.empty"),
                       [](const FixtureRestaurant &) { return state::Stream<Edits>::value({}); }));
    registry.add(audit(QStringLiteral("orderAudit.error"), [](const FixtureRestaurant &) {
        return state::Stream<Edits>([](auto, auto onError) {
            onError(std::make_exception_ptr(std::runtime_error("Could not reach the cloud")));
            return state::Subscription();
        });
    }));
    registry.add(audit(QStringLiteral("orderAudit.loading"), [](const FixtureRestaurant &) {
        return state::Stream<Edits>([](auto, auto) { return state::Subscription(); });
    }));
}

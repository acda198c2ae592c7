// The cash and day close screen in each of its states, its dialogs, and the Z report of a shift
// and of a day, for zerbano-screens.
#include "cloud/client/firestore.h"
#include "core/database/database_service.h"
#include "core/region/region_config.h"
#include "core/state/provider_container.h"
#include "core/state/stream.h"
#include "core/utils/async.h"
#include "core/widgets/app_text_field.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/close_history.h"
#include "features/dayclose/day_close_screen.h"
#include "features/dayclose/end_of_day_model.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/shift_close_model.h"
#include "features/dayclose/unbilled_kot_dialog.h"
#include "features/dayclose/unbilled_orders_model.h"
#include "features/dayclose/z_report_screen.h"
#include "models/bill.h"
#include "models/day_close.h"
#include "core/utils/number_format.h"
#include "picture_kit.h"
#include "tools/screens/fixture/fixture_day.h"
#include "tools/screens/fixture/fixture_purchases.h"

#include <QScrollArea>

#include <stdexcept>

using namespace features::dayclose;

namespace dayclose_pictures {

namespace {

// Signed in with `role` ("admin" is the owner), the fixture's staff as the roster.
std::function<void(FixtureRestaurant &)> signedInAs(QString role, std::vector<state::Override> extra = {}) {
    // The role and the extra overrides are captured by value, because this function runs after
    // signedInAs has returned. Working on a copy of the extras leaves the captured list as it was
    // if the setup runs again.
    return [role, extra](FixtureRestaurant &r) {
        std::vector<state::Override> overrides = extra;
        // The roster is supplied as finished data, so a picture doesn't depend on the staff list
        // having loaded.
        overrides.push_back(
            staffRosterProvider.overrideWithValue(state::AsyncValue<std::vector<StaffMember>>::data(r.staff())));
        // The overrides go in with the sign-in, so the list has to be complete by this point.
        r.signIn(role == QLatin1String("admin") ? r.ownerSession() : r.staffSession(role), overrides);
        r.connectCloud();
    };
}

CashSession shiftOf(const FixtureRestaurant &r, const QString &id, const QString &counter, int64_t number,
                    double hoursAgo, const QString &cashier) {
    CashSession s;
    s.sessionId = id;
    s.cashierName = cashier;
    s.cashierId = QStringLiteral("staff-meera");
    s.openedBy = cashier;
    // Fractions of an hour work, and the result is cut to whole seconds: 30 hours ago is 108,000
    // seconds before the fixture's present time.
    s.openedAt = FixtureRestaurant::now(r.country()).addSeconds(-int64_t(hoursAgo * 3600));
    s.openingFloat = r.country() == QLatin1String("AE") ? 500 : 2000;
    s.shiftNumber = number;
    s.counterId = counter;
    s.appVersion = QStringLiteral("2.5.38");
    return s;
}

// Turns an open shift into a closed one with figures that agree with each other. With sales of
// 900, a float of 2,000 and no variance, cash is 405, card 315 and UPI 180, which add up to 900
// again; expected and counted cash are both 2,405.
CashSession closedOf(CashSession s, double sales, double variance) {
    CashSession::Changes c;
    c.status = QStringLiteral("closed");
    // Closing falls four hours after opening, so the shift passed in should have opened more than
    // four hours ago, or it would close in the future.
    c.closedAt = s.openedAt.addSeconds(4 * 3600);
    c.totalSales = sales;
    c.cashSales = sales * 0.45;
    c.cardSales = sales * 0.35;
    c.upiSales = sales * 0.2;
    c.vatCollected = sales * 0.05;
    c.billCount = 24;
    // Just the cash share joins the float here; card and UPI takings never reach the drawer.
    c.expectedCash = s.openingFloat + sales * 0.45;
    // Reads the expected cash set on the line above, so these two lines can't be swapped. A
    // negative variance makes the drawer short.
    c.countedCash = *c.expectedCash + variance;
    c.variance = variance;
    c.closingFloat = s.openingFloat;
    c.closedBy = s.cashierName;
    return s.copyWith(c);
}

// The fixture's cloud lives through every picture of a region: each picture starts from no
// shifts and no day closes.
QCoro::Task<> dropCash(cloud::Firestore db) {
    // The database handle is taken by value, so the coroutine keeps its own copy across each wait.
    // The collections are emptied one after another, each with a batch of its own.
    for (const QString &name :
         {QStringLiteral("/cash_sessions"), QStringLiteral("/day_closes"), QStringLiteral("/cash_session_locks")}) {
        const cloud::QuerySnapshot snap = co_await db.collection(root() + name).get();
        cloud::WriteBatch batch = db.batch();
        for (const auto &doc : snap.docs()) batch.remove(doc.reference());
        co_await batch.commit();
    }
}

void writeShifts(FixtureRestaurant &r, const std::vector<CashSession> &shifts, const std::vector<DayClose> &days = {}) {
    cloud::Firestore db = r.cloud();
    // The old documents must be gone before the new ones are committed. If the clearing were still
    // running, it could read the new shifts as well and remove them.
    r.runToEnd(dropCash(db));
    cloud::WriteBatch batch = db.batch();
    for (const CashSession &s : shifts)
        batch.set(db.doc(root() + QStringLiteral("/cash_sessions/") + s.sessionId), s.toMap());
    // The document id is the close's date with a fixed ending, so two closes of one date in the
    // list would land on the same document and the later would replace the earlier.
    for (const DayClose &d : days)
        batch.set(db.doc(root() + QStringLiteral("/day_closes/") + d.date + QStringLiteral("-fixture")), d.toMap());
    // Waits for the commit, so a screen built after this call finds the shifts already stored.
    r.runToEnd(batch.commit());
}

// Today's two shifts closed, the day not filed yet.
void closedToday(FixtureRestaurant &r) {
    writeShifts(r, fixture_day::closedShiftsOfToday(r));
}

// The day closed over today's two shifts, and a bill of the second voided since (the drift
// notice).
void dayClosedToday(FixtureRestaurant &r) {
    const std::vector<CashSession> shifts = fixture_day::closedShiftsOfToday(r);
    DayClose day = fixture_day::dayClosedOver(shifts);
    // The close is put two minutes back and the void below one minute back. That order is what
    // makes the void a change made after the day was closed.
    day.closedAt = FixtureRestaurant::now(r.country()).addSeconds(-120);
    writeShifts(r, shifts, {day});
    Bill voided = fixture_day::billsOfToday(r).back();
    // Ties the voided bill to the last of the shifts the day was closed over, so the change falls
    // inside the closed day.
    voided.sessionId = shifts.back().sessionId;
    voided.isCancelled = true;
    voided.cancelledAt = FixtureRestaurant::now(r.country()).addSeconds(-60);
    voided.cancelReason = QStringLiteral("Guest disputed the bill");
    // The bill goes into the local database under its own id, while the shifts and the day close
    // above went to the cloud.
    r.runToEnd(DatabaseService::billsBox().put(box::Key(voided.id), voided));
}

// What the drawer of the open shift `s` holds: 20 short of the cash expected now.
double countedOf(const FixtureRestaurant &r, const CashSession &s) {
    // Builds a closed copy of the shift as of now just to read its counted cash; the copy itself
    // is thrown away.
    return fixture_day::closedWithItsBills(r, s, -20, FixtureRestaurant::now(r.country())).countedCash;
}

// Today's first shift still open at lunch, with every bill of today in it (`counted`: the
// cashier counted the drawer five minutes ago, 20 short).
CashSession openShift(FixtureRestaurant &r, const QString &role, bool counted) {
    fixture_day::storeFirstShiftDay(r, true);
    CashSession s = fixture_day::firstShift(r);
    // A shift that isn't run by a cashier gets another name, so the name on it suits the role set
    // on the next line.
    if (role != QLatin1String("cashier")) s.cashierName = QStringLiteral("Anita Sharma");
    s.cashierRole = role;
    if (counted) {
        // The time and the amount of the count are set together, or both are left alone. This is
        // how overOpenShift chooses between a locked count and one still to be typed.
        s.countedAt = FixtureRestaurant::now(r.country()).addSeconds(-300);
        s.countedCash = countedOf(r, s);
    }
    // Replaces whatever shifts an earlier picture left, so this is the one shift in the cloud.
    writeShifts(r, {s});
    return s;
}

// Scrolls the page so that `name` shows (the cards below the fold).
void scrollTo(QWidget *screen, const QString &name) {
    // The cards may not be built yet, so this waits for the target first. If it still can't be
    // found, the page stays where it is.
    settleUntil(screen, name);
    QWidget *target = named<QWidget>(screen, name);
    if (!target) return;
    // Climbs from the target's parent to the nearest scroll area and stops there, so an outer
    // scroll area isn't moved. Starting at the parent keeps a target that is itself a scroll area
    // from being taken for its own container.
    for (QWidget *w = target->parentWidget(); w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(target, 0, 0);
            break;
        }
    // Lets the layout and paint work queued by the scroll run before the picture is taken. The
    // fixed number of rounds means a widget that keeps posting events can't hold it here for good.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

QWidget *cashScreen(screens::Context &c) {
    return new DayCloseScreen(c.restaurant.container());
}

// The cash screen once `prepare` has set the restaurant's shifts and closes.
std::function<QWidget *(screens::Context &)> cashScreenAfter(std::function<void(FixtureRestaurant &)> prepare) {
    // Preparation runs when the screen is built, not when the entry is registered, and it runs
    // before the screen's constructor, so the screen starts on the finished data.
    return [prepare](screens::Context &c) {
        prepare(c.restaurant);
        return cashScreen(c);
    };
}

// The cash screen over an open shift of `role`, its count locked or not.
std::function<QWidget *(screens::Context &)> overOpenShift(const QString &role, bool locked) {
    // The inner function copies the role, because it outlives this call. The shift that openShift
    // returns is dropped here, which is why typeCount fetches the first shift again.
    return cashScreenAfter([role, locked](FixtureRestaurant &r) { openShift(r, role, locked); });
}

// Types what the drawer of the open shift holds into the count field.
void typeCount(QWidget *screen, const FixtureRestaurant &r) {
    settleUntil(screen, names::kDayCloseCounted);
    // Works the amount out with the same helper that fills a locked count, so a typed count and a
    // stored one are both 20 short. Without the field, nothing is typed.
    if (auto *field = named<AppTextField>(screen, names::kDayCloseCounted))
        field->setText(fmt::compactAmount(countedOf(r, fixture_day::firstShift(r))));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// Makes an order still being prepared, holding two of the menu's first dish. Orders without a
// table pass 0, and the age is cut to whole seconds: 95 minutes is 5,700 seconds.
WaiterOrder kitchenOrder(const FixtureRestaurant &r, const QString &id, int number, const QString &type, int table,
                         double minutesAgo) {
    WaiterOrder o;
    o.id = id;
    o.orderNumber = QString::number(number);
    o.orderType = type;
    o.tableNumber = table;
    o.status = OrderStatus::preparing;
    o.waiterName = QStringLiteral("Ravi");
    o.createdAt = FixtureRestaurant::now(r.country()).addSeconds(-int64_t(minutesAgo * 60));
    // Needs a menu with at least one dish, as front() on an empty list is undefined.
    const MenuItem &m = r.menuItems().front();
    WaiterOrderItem item;
    item.menuItemId = m.id;
    item.name = m.name;
    item.price = m.price;
    item.quantity = 2;
    o.items = {item};
    return o;
}

// The Z report of today's first shift, as the shift report history opens it.
ZReportInputs shiftReportFixture(FixtureRestaurant &r) {
    CashSession first = fixture_day::closedShiftsOfToday(r).front();
    // The note is set on a local copy, so the fixture's shift is unchanged for other pictures.
    first.note = QStringLiteral("Printer jammed at 11 am — two bills rung again.");
    return shiftReport(first, fixturePurchaseBills(r.country()));
}

// The Z report of today, closed over its two shifts.
ZReportInputs dayReportFixture(FixtureRestaurant &r) {
    const std::vector<CashSession> shifts = fixture_day::closedShiftsOfToday(r);
    // The same list of shifts goes into the day close and into the report, so the day's totals and
    // the shifts listed under them agree.
    return dayReport(fixture_day::dayClosedOver(shifts), shifts, fixturePurchaseBills(r.country()));
}

// The cash screen with one of its questions open over it.
screens::Entry questionEntry(const QString &name, std::function<Question(FixtureRestaurant &)> question) {
    // The question comes as a function rather than a finished value, because its amounts and
    // wording can depend on the restaurant's country, which is known when the picture is made and
    // not at registration.
    return entry(name, signedInAs(QStringLiteral("admin")), cashScreenAfter(closedToday),
                 [question](screens::Context &c, QWidget *screen) {
                     settleUntil(screen, names::kDayCloseEndOfDay);
                     // The cast holds because cashScreenAfter always builds a DayCloseScreen; an
                     // entry with another builder couldn't use this script.
                     auto *cash = static_cast<DayCloseScreen *>(screen);
                     // The task is started and left alone, as the picture wants the question still
                     // open and no one answers it.
                     async::fireAndForget(cash->ask(question(c.restaurant)), QStringLiteral("Pictures"));
                 });
}

}  // namespace

void registerCashScreens(screens::Registry &registry) {
    // Signing in as a waiter is enough to reach this state, so no shifts are prepared.
    registry.add(entry(QStringLiteral("dayclose.cashNotPermitted"), signedInAs(QStringLiteral("waiter")), cashScreen));
    using Current = std::optional<CashSession>;
    // Replaces the current shift's stream with one that fails at once, which brings up the error
    // state while the fixture's cloud goes on working.
    registry.add(entry(QStringLiteral("dayclose.cashError"),
                       signedInAs(QStringLiteral("admin"), {currentCashSessionProvider.overrideWith([](state::Ref &) {
                                      return state::Stream<Current>::error(
                                          std::make_exception_ptr(std::runtime_error("unavailable")));
                                  })}),
                       cashScreen));
    registry.add(entry(QStringLiteral("dayclose.cashStart"), signedInAs(QStringLiteral("admin")),
                       cashScreenAfter(closedToday), [](screens::Context &, QWidget *screen) {
                           // The sign-in is clicked after the day's figures have appeared, so the
                           // picture holds both.
                           settleUntil(screen, names::kDayCloseTodaySoFar);
                           click(screen, names::kSignInOwner);
                       }));
    registry.add(entry(QStringLiteral("dayclose.cashDayClosed"), signedInAs(QStringLiteral("admin")),
                       cashScreenAfter(dayClosedToday),
                       [](screens::Context &, QWidget *screen) { settleUntil(screen, names::kDayCloseDayClosed); }));
    // The count is typed but Reconcile is not pressed, so this shows the cashier's screen before
    // the count is submitted.
    registry.add(entry(QStringLiteral("dayclose.cashOpenHidden"), signedInAs(QStringLiteral("cashier")),
                       overOpenShift(QStringLiteral("cashier"), false),
                       [](screens::Context &c, QWidget *screen) { typeCount(screen, c.restaurant); }));
    registry.add(entry(QStringLiteral("dayclose.cashOpenRevealed"), signedInAs(QStringLiteral("admin")),
                       overOpenShift(QStringLiteral("admin"), false), [](screens::Context &c, QWidget *screen) {
                           // The order matters: the count has to be in the field before Reconcile
                           // is pressed, and the scroll waits for the close button further down
                           // the page.
                           typeCount(screen, c.restaurant);
                           click(screen, names::kDayCloseReconcile);
                           scrollTo(screen, names::kDayCloseCloseShift);
                       }));
    // Nothing is typed here, as the stored shift already carries its count.
    registry.add(entry(QStringLiteral("dayclose.cashOpenLocked"), signedInAs(QStringLiteral("cashier")),
                       overOpenShift(QStringLiteral("cashier"), true),
                       [](screens::Context &, QWidget *screen) { scrollTo(screen, names::kDayCloseCloseShift); }));
    registry.add(entry(QStringLiteral("dayclose.lockCountDialog"), signedInAs(QStringLiteral("cashier")),
                       overOpenShift(QStringLiteral("cashier"), false), [](screens::Context &c, QWidget *screen) {
                           typeCount(screen, c.restaurant);
                           click(screen, names::kDayCloseReconcile);
                           // For a cashier, the same press that reveals the figures to the owner
                           // opens a confirmation instead, so this waits for that dialog.
                           settleUntil(screen, QStringLiteral("confirmDialog"));
                       }));
    registry.add(
        entry(QStringLiteral("dayclose.unbilledKotDialog"), signedInAs(QStringLiteral("admin")),
              cashScreenAfter(closedToday), [](screens::Context &c, QWidget *screen) {
                  const FixtureRestaurant &r = c.restaurant;
                  // The third order came through a delivery channel, so it carries that channel's
                  // reference and a customer's name in place of a table.
                  WaiterOrder delivery = kitchenOrder(r, QStringLiteral("o3"), 107, QStringLiteral("Delivery"), 0, 12);
                  delivery.channel = QStringLiteral("talabat");
                  delivery.aggregatorRef = QStringLiteral("TB-5521");
                  delivery.customerName = QStringLiteral("Layla Hassan");
                  openUnbilledKotDialog(
                      screen, {kitchenOrder(r, QStringLiteral("o1"), 101, QStringLiteral("Dining"), 4, 95),
                               kitchenOrder(r, QStringLiteral("o2"), 104, QStringLiteral("Parcel"), 0, 40), delivery});
              }));
    registry.add(questionEntry(QStringLiteral("dayclose.noBillsDialog"), [](FixtureRestaurant &) {
        return Question{kNoBillsTitle, kNoBillsText, QStringLiteral("Cancel"), QStringLiteral("Close with zero")};
    }));
    // The amount follows the region, 42 for AE and 380 elsewhere, and the text is formatted with
    // that region's settings.
    registry.add(questionEntry(QStringLiteral("dayclose.recountDialog"), [](FixtureRestaurant &r) {
        return Question{kRecountTitle,
                        billsAfterCountText({r.country() == QLatin1String("AE") ? 42.0 : 380.0, 2},
                                            RegionConfig::fromCountry(r.country())),
                        QStringLiteral("Cancel"), QStringLiteral("Recount")};
    }));
    registry.add(questionEntry(QStringLiteral("dayclose.multiDayDialog"), [](FixtureRestaurant &r) {
        // These two shifts just feed the wording of the question and are not written to the cloud.
        // The screen behind still shows today's closed shifts.
        const std::vector<CashSession> pending = {
            closedOf(shiftOf(r, QStringLiteral("shift-a"), QStringLiteral("1"), 1, 30, QStringLiteral("Meera")), 900,
                     0),
            closedOf(shiftOf(r, QStringLiteral("shift-b"), QStringLiteral("1"), 2, 8, QStringLiteral("Arjun")), 700,
                     0)};
        return Question{kMultiDayTitle, multiDayText(pending, 1), QStringLiteral("Cancel"), multiDayButton(2)};
    }));
    registry.add(questionEntry(QStringLiteral("dayclose.finishOrdersDialog"), [](FixtureRestaurant &r) {
        const WaiterOrder first = kitchenOrder(r, QStringLiteral("o1"), 101, QStringLiteral("Dining"), 4, 95);
        WaiterOrder later = kitchenOrder(r, QStringLiteral("o1b"), 102, QStringLiteral("Dining"), 4, 50);
        // The later order names the first as its parent, and is given to the plan in the full list
        // alone. The first list holds the two orders being finished, the full one holds all three.
        later.parentOrderId = first.id;
        WaiterOrder rider = kitchenOrder(r, QStringLiteral("o3"), 107, QStringLiteral("Delivery"), 0, 12);
        rider.assignedDeliveryBoyId = QStringLiteral("rider-1");
        const FinishPlan plan = finishPlanOf({first, rider}, {first, later, rider});
        return Question{kFinishTitle, finishQuestion(plan, RegionConfig::fromCountry(r.country())),
                        QStringLiteral("Cancel"), QStringLiteral("Close them"), true};
    }));
    registry.add(entry(QStringLiteral("dayclose.openCounterDialog"), signedInAs(QStringLiteral("admin")),
                       cashScreenAfter(closedToday), [](screens::Context &, QWidget *screen) {
                           settleUntil(screen, names::kDayCloseEndOfDay);
                           auto *cash = static_cast<DayCloseScreen *>(screen);
                           // The counter is passed by hand, so no shift has to be left open on it
                           // for the message to appear.
                           async::fireAndForget(cash->tell(kOpenCounterTitle, openCountersText({QStringLiteral("2")})),
                                                QStringLiteral("Pictures"));
                       }));
    registry.add(entry(QStringLiteral("dayclose.stuckLockDialog"), signedInAs(QStringLiteral("admin")),
                       cashScreenAfter(closedToday), [](screens::Context &, QWidget *screen) {
                           settleUntil(screen, names::kDayCloseEndOfDay);
                           // One list feeds both the title and the text, so they name the same
                           // counters.
                           const QStringList counters{QStringLiteral("2"), QStringLiteral("3")};
                           auto *cash = static_cast<DayCloseScreen *>(screen);
                           async::fireAndForget(cash->tell(stuckLocksTitle(counters), stuckLocksText(counters)),
                                                QStringLiteral("Pictures"));
                       }));
    registry.add(
        entry(QStringLiteral("dayclose.zReportShift"), signedInAs(QStringLiteral("admin")), [](screens::Context &c) {
            // The report is built straight from fixture figures, without going through the cash
            // screen or a history.
            return new ZReportScreen(shiftReportFixture(c.restaurant), c.restaurant.container());
        }));
    registry.add(
        entry(QStringLiteral("dayclose.zReportDay"), signedInAs(QStringLiteral("admin")), [](screens::Context &c) {
            return new ZReportScreen(dayReportFixture(c.restaurant), c.restaurant.container());
        }));
}

}  // namespace dayclose_pictures

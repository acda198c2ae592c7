// The shift gates, the counter pick, the cash in and out dialog and the close histories, for
// zerbano-screens.
#include "features/dayclose/day_close_routes.h"
#include "cloud/client/firestore.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialogs.h"
#include "features/auth/staff_roster.h"
#include "features/dayclose/cash_inout_dialog.h"
#include "features/dayclose/counter_pick_gate.h"
#include "features/dayclose/day_close_history_screen.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/start_shift_gate.h"
#include "features/dayclose/z_history_screen.h"
#include "models/day_close.h"
#include "picture_kit.h"
#include "tools/screens/fixture/fixture_day.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

using namespace features::dayclose;
using namespace dayclose_pictures;

namespace {

// Today's two closed shifts and yesterday's, and the two day closes filed from them.
void fillHistories(FixtureRestaurant &r) {
    // Both the stored shifts and today's close are made from this one list, so the history's
    // totals match the shifts behind them.
    std::vector<CashSession> shifts = fixture_day::closedShiftsOfToday(r);
    const CashSession yesterdays = fixture_day::yesterdaysShift(r);
    cloud::Firestore db = r.cloud();
    cloud::WriteBatch batch = db.batch();
    for (const CashSession &s : shifts)
        batch.set(db.doc(root() + QStringLiteral("/cash_sessions/") + s.sessionId), s.toMap());
    batch.set(db.doc(root() + QStringLiteral("/cash_sessions/") + yesterdays.sessionId), yesterdays.toMap());
    const DayClose today = fixture_day::dayClosedOver(shifts);
    // The date is given by hand and has to agree with the one in the document id below.
    const DayClose yesterday =
        DayClose::fromClosedSessions({yesterdays}, QStringLiteral("Anita Sharma"), QStringLiteral("2026-03-13"));
    // The ids are fixed, so when the second history picture fills the same cloud again it
    // overwrites these closes instead of adding duplicates.
    batch.set(db.doc(root() + QStringLiteral("/day_closes/2026-03-14-12")), today.toMap());
    batch.set(db.doc(root() + QStringLiteral("/day_closes/2026-03-13-c")), yesterday.toMap());
    // All the documents go in with one commit, which has finished before the history screen is
    // built.
    r.runToEnd(batch.commit());
}

void claimCounter(FixtureRestaurant &r, const QString &counter, const QString &device, const QString &name) {
    cloud::Firestore db = r.cloud();
    // The counter's number is the document id, so a counter has one claim at a time and a later
    // claim replaces the earlier.
    r.runToEnd(db.doc(root() + QStringLiteral("/counter_claims/") + counter)
                   .set({{QStringLiteral("counterId"), counter},
                         {QStringLiteral("deviceId"), device},
                         {QStringLiteral("deviceName"), name}}));
}

using screens::blankPage;

void cashDialog(screens::Context &c, QWidget *screen, bool cashIn) {
    openCashInOutDialog(screen, c.restaurant.container(), cashIn, QStringLiteral("shift-open"));
    // Gives the newly opened dialog a turn of the event loop before its fields are looked up.
    QCoreApplication::processEvents();
    // The two directions differ here: cash out gets a reason, while cash in leaves it empty. The
    // amount is not filled in for either, so Save is pressed without one being typed.
    if (auto *reason = named<AppTextField>(screen, names::kCashInOutReason))
        reason->setText(cashIn ? QString() : QStringLiteral("Vegetable supplier"));
    click(screen, names::kCashInOutSave);
}

}  // namespace

void registerDaycloseScreens(screens::Registry &registry) {
    // The routes are registered before any entry is added, so they exist by the time a picture
    // builds its screen.
    registerDaycloseRoutes();
    // Empty histories come first: the filled ones write into the fixture's cloud.
    registry.add(entry(QStringLiteral("dayclose.dayCloseHistoryEmpty"), ownerWithRoster(),
                       [](screens::Context &c) { return new DayCloseHistoryScreen(c.restaurant.container()); }));
    registry.add(entry(QStringLiteral("dayclose.zHistoryEmpty"), ownerWithRoster(),
                       [](screens::Context &c) { return new ZHistoryScreen(c.restaurant.container()); }));
    registry.add(entry(QStringLiteral("dayclose.dayCloseHistory"), ownerWithRoster(), [](screens::Context &c) {
        // Fills the cloud before the screen is built. The Z history entry below does the same for
        // itself, so either picture can be made without the other.
        fillHistories(c.restaurant);
        return new DayCloseHistoryScreen(c.restaurant.container());
    }));
    registry.add(entry(QStringLiteral("dayclose.zHistory"), ownerWithRoster(), [](screens::Context &c) {
        fillHistories(c.restaurant);
        return new ZHistoryScreen(c.restaurant.container());
    }));

    // The start gate: its float prefilled from the last closed shift (1,000).
    registry.add(entry(
        QStringLiteral("dayclose.startShiftGate"), ownerWithRoster(),
        [](screens::Context &c) { return new StartShiftGate(c.restaurant.container()); },
        [](screens::Context &, QWidget *screen) { click(screen, names::kSignInOwner); }));
    registry.add(entry(
        QStringLiteral("dayclose.startShiftGatePin"), ownerWithRoster(),
        [](screens::Context &c) { return new StartShiftGate(c.restaurant.container()); },
        [](screens::Context &, QWidget *screen) {
            // The person has to be chosen before the PIN field is looked for. Two digits are typed
            // and nothing is pressed after them, so the picture shows the entry as it stands.
            click(screen, names::signInStaff(QStringLiteral("staff-meera")));
            if (auto *pin = named<AppTextField>(screen, names::kSignInPin)) pin->setText(QStringLiteral("12"));
        }));
    // The id given to the roster and the id of the chip clicked must be the same person, or the
    // script would choose someone with a PIN.
    registry.add(entry(
        QStringLiteral("dayclose.startShiftGateNoPin"), ownerWithRoster(QStringLiteral("staff-arjun")),
        [](screens::Context &c) { return new StartShiftGate(c.restaurant.container()); },
        [](screens::Context &, QWidget *screen) { click(screen, names::signInStaff(QStringLiteral("staff-arjun"))); }));

    // The dialog opens over a blank page, as it needs a widget to sit on but no particular screen
    // behind it.
    registry.add(entry(QStringLiteral("dayclose.cashInDialog"), ownerWithRoster(), blankPage,
                       [](screens::Context &c, QWidget *screen) { cashDialog(c, screen, true); }));
    registry.add(entry(QStringLiteral("dayclose.cashOutDialog"), ownerWithRoster(), blankPage,
                       [](screens::Context &c, QWidget *screen) { cashDialog(c, screen, false); }));

    registry.add(entry(QStringLiteral("dayclose.counterPick"), ownerWithRoster(), [](screens::Context &c) {
        // Both claims are stored before the gate is built, each under a different device, so the
        // gate opens with two counters already held.
        claimCounter(c.restaurant, QStringLiteral("1"), QStringLiteral("device-front"), QStringLiteral("Front Till"));
        claimCounter(c.restaurant, QStringLiteral("2"), QStringLiteral("device-bar"), QStringLiteral("Bar Counter"));
        return new CounterPickGate(c.restaurant.container());
    }));
    registry.add(entry(
        QStringLiteral("dayclose.counterPickTakeOver"), ownerWithRoster(),
        [](screens::Context &c) {
            claimCounter(c.restaurant, QStringLiteral("2"), QStringLiteral("device-bar"),
                         QStringLiteral("Bar Counter"));
            return new CounterPickGate(c.restaurant.container());
        },
        [](screens::Context &, QWidget *screen) {
            // Counter 2 was claimed by another device above, so pressing its chip asks for
            // confirmation first; the script waits for that dialog.
            click(screen, names::counterChip(QStringLiteral("2")));
            settleUntil(screen, QStringLiteral("confirmDialog"));
        }));
    // These come last because the cash pictures that prepare shifts first delete the stored shifts
    // and day closes, including those the histories above wrote.
    registerCashScreens(registry);
}

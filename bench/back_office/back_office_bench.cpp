// The credit book and the salary tab at their sizes: a ledger of 5,000 entries opened and drawn
// again after a new entry, a credit book of 2,000 parties switching sides, and the salary tab
// of 100 staff with two years of marks.
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/accounts/accounts_repository.h"
#include "features/credit/parties_providers.h"
#include "features/parties/credit_book_screen.h"
#include "features/parties/party_detail_screen.h"
#include "features/payroll/attendance_salary_screen.h"
#include "features/payroll/payroll_providers.h"
#include "features/staff/staff_providers.h"
#include "models/restaurant_settings.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times back-office screens drawn into images over one store that outlives every benchmark.
// stored() fills it on the first call, outside the timed loops, and quiet() replaces the providers
// that are fed from memory. Each benchmark sets the clock to kNow, the moment the records are
// dated from, then builds its container and after it the screen, so the screen is destroyed before
// the container it was given. Entries and payments added in one loop stay in the boxes for the
// runs that follow.
const DateTime kNow = DateTime::local(2026, 3, 14, 13, 5);
constexpr int kLedgerEntries = 5'000;
constexpr int kParties = 2'000;
constexpr int kStaff = 100;
constexpr int kMarkDays = 730;

// The device's boxes in a temporary folder, filled once for all benchmarks.
class Stored {
public:
    Stored() {
        QDir().mkpath(dir_.filePath("Local"));
        // The puts below need the boxes this opens, so it has to finish first.
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
        testing_support::runTask(DatabaseService::settingsBox().put(
            box::Key("restaurant_settings"), RestaurantSettings{.restaurantName = "Spice", .country = "IN"}));
        std::vector<std::pair<box::Key, std::shared_ptr<Party>>> parties;
        for (int i = 0; i < kParties; ++i) {
            auto p = std::make_shared<Party>();
            p->id = QStringLiteral("party-%1").arg(i);
            p->name = QStringLiteral("Party %1").arg(i);
            // Padding to five digits keeps every phone at ten: party 7 gets 9840000007.
            p->phone = QStringLiteral("98400%1").arg(i, 5, 10, QLatin1Char('0'));
            p->createdAt = kNow.addDays(-400);
            // Two of the six entries are "got" and four "gave". For party 1 the amounts run from
            // 100 to 105, "got" falls on e = 2 and 5 (207), and "gave" adds up to 408. The oldest
            // entry of any party is 64 days back, well after createdAt.
            for (int e = 0; e < 6; ++e)
                p->entries.push_back(PartyEntry{QStringLiteral("%1-%2").arg(i).arg(e), 100.0 + e * (i % 7),
                                                (e + i) % 3 == 0 ? "got" : "gave", kNow.addDays(-e * 3 - i % 50), ""});
            parties.emplace_back(p->id, p);
        }
        auto big = std::make_shared<Party>();
        big->id = "big";
        big->name = "Karthik Catering";
        big->phone = "9840012345";
        big->createdAt = kNow.addDays(-800);
        // Newest first, 11,000 seconds apart: the last entry lies about 636 days back, still
        // inside the 800 days since createdAt. One entry in five carries a note.
        for (int e = 0; e < kLedgerEntries; ++e)
            big->entries.push_back(PartyEntry{QStringLiteral("big-%1").arg(e), 50.0 + e % 400, e % 4 == 0 ? "got" : "gave",
                                              kNow.addSeconds(-int64_t(e) * 11'000),
                                              e % 5 == 0 ? QStringLiteral("Bill #W%1 (pay later)").arg(e) : QString()});
        parties.emplace_back(big->id, big);
        testing_support::runTask(DatabaseService::partiesBox().putAll(std::move(parties)));

        std::vector<std::pair<box::Key, std::shared_ptr<AttendanceRecord>>> marks;
        const QStringList statuses = {"present", "present", "half", "present", "absent", "present"};
        for (int s = 0; s < kStaff; ++s) {
            StaffMember m;
            m.id = QStringLiteral("staff-%1").arg(s);
            // Three padded digits make the names sort as text in the order of their numbers.
            m.name = QStringLiteral("Member %1").arg(s, 3, 10, QLatin1Char('0'));
            m.salaryAmount = 15000 + s * 100;
            m.salaryType = s % 3 == 0 ? "daily" : (s % 3 == 1 ? "weekly" : "monthly");
            staff.push_back(m);
            for (int d = 0; d < kMarkDays; ++d) {
                auto r = std::make_shared<AttendanceRecord>();
                r->staffId = m.id;
                r->date = kNow.addDays(-d).startOfDay();
                // The id is derived from the person and the day, so both fields must be set before
                // this line.
                r->id = AttendanceRecord::idFor(r->staffId, r->date);
                // A six-day cycle of four present, one half and one absent, shifted by a day per
                // person: staff-0 has the half day at d = 2, staff-1 at d = 1.
                r->status = statuses[(d + s) % statuses.size()];
                marks.emplace_back(r->id, r);
            }
        }
        testing_support::runTask(DatabaseService::attendanceBox().putAll(std::move(marks)));
    }
    // Not written to a box here; quiet() feeds it to the staff list provider.
    std::vector<StaffMember> staff;

private:
    // Deletes the folder when the static Stored is destroyed at exit, which is after main has shut
    // the database down.
    QTemporaryDir dir_;
};

// The library may call a benchmark function several times while it settles on an iteration count;
// the static keeps the filling to once per process.
Stored &stored() {
    static Stored s;
    return s;
}

std::vector<state::Override> quiet() {
    // The lambda below captures this copy by value, so the provider holds no reference into the
    // store.
    const std::vector<StaffMember> staff = stored().staff;
    return {features::accounts::accountMovementsProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::vector<AccountMovement>>::value({}); }),
            features::accounts::moneyAccountsProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::vector<MoneyAccount>>::value({}); }),
            features::staff::staffListProvider.overrideWith(
                [staff](state::Ref &) { return state::Stream<std::vector<StaffMember>>::value(staff); })};
}

// render() paints the widget without a window being shown, and DoNotOptimize keeps the compiler
// from dropping the pixels as unused.
void drawFrame(QWidget &screen) {
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
}

// Both calls are needed: processEvents() does not handle deferred deletions when no event loop is
// running, so widgets given to deleteLater() would pile up from pass to pass.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Arg 0: the first open after start (cold); arg 1: every later open.
void BM_LedgerOpen(benchmark::State &state) {
    stored();
    ScopedManualClock clock(kNow.microsecondsSinceEpoch());
    auto container = std::make_unique<state::ProviderContainer>(quiet());
    // Reads the parties before the loop, so that their first load is not counted as part of
    // opening the screen.
    container->read(features::credit::partiesProvider);
    for (auto _ : state) {
        {
            // The inner scope ends before the pause, so the screen's destructor is timed with its
            // opening; only deletions it deferred fall into the untimed settle().
            features::parties::PartyDetailScreen screen("big", *container);
            screen.resize(1366, 768);
            settle();
            drawFrame(screen);
        }
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LedgerOpen)->Unit(benchmark::kMillisecond);

// One screen stays open for the whole run, and its first layout and frame are done before the
// loop. Each pass then shows it one more entry.
void BM_LedgerRedrawAfterEntry(benchmark::State &state) {
    stored();
    ScopedManualClock clock(kNow.microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    features::parties::PartyDetailScreen screen("big", container);
    screen.resize(1366, 768);
    settle();
    drawFrame(screen);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The box write is the notifier's; what is timed is the reload and the redraw it starts.
        auto party = std::make_shared<Party>(*DatabaseService::partiesBox().get(QStringLiteral("big"), nullptr));
        // The copy must not carry the link that belongs to the record already in the box.
        party->boxLink = {};
        party->entries.push_back(PartyEntry{QStringLiteral("new-%1").arg(n++), 75, "gave", kNow, ""});
        // Replaces the record under "big". The next pass copies this one, so the ledger grows by
        // one entry a pass.
        testing_support::runTask(DatabaseService::partiesBox().put(party->id, party));
        state.ResumeTiming();
        container.notifier(features::credit::partiesProvider).reload();
        settle();
        drawFrame(screen);
    }
}
BENCHMARK(BM_LedgerRedrawAfterEntry)->Unit(benchmark::kMillisecond);

void BM_CreditBookSwitchSegment(benchmark::State &state) {
    stored();
    ScopedManualClock clock(kNow.microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    features::parties::CreditBookScreen screen(container);
    screen.resize(1366, 768);
    settle();
    drawFrame(screen);
    bool toPay = false;
    for (auto _ : state) {
        // Flipped before use, so every pass asks for the other segment than the pass before it.
        toPay = !toPay;
        screen.showSegment(toPay ? features::parties::Segment::toPay : features::parties::Segment::toReceive);
        drawFrame(screen);
    }
    // The count includes the party with the big ledger, so it is one above kParties.
    state.counters["parties"] = double(container.read(features::credit::partiesProvider).size());
}
BENCHMARK(BM_CreditBookSwitchSegment)->Unit(benchmark::kMillisecond);

// The salary tab redrawn after a payment: every card's figures from 73,000 marks.
void BM_SalaryTabDraw(benchmark::State &state) {
    stored();
    ScopedManualClock clock(kNow.microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    features::payroll::AttendanceSalaryScreen screen(container);
    screen.resize(1366, 768);
    // The tab is chosen before the first frame, which keeps its first build out of the timing.
    screen.showTab(1);
    settle();
    drawFrame(screen);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SalaryPayment paid;
        paid.id = QStringLiteral("paid-%1").arg(n++);
        // n was already raised on the line above: paid-0 goes to staff-1 and paid-99 to staff-0,
        // so payments go round all the staff.
        paid.staffId = QStringLiteral("staff-%1").arg(n % kStaff);
        paid.amount = 500;
        paid.dateTime = kNow;
        testing_support::runTask(DatabaseService::salaryPaymentsBox().put(paid.id, paid));
        state.ResumeTiming();
        // Only the payments are reloaded; the notifiers of staff and marks are left alone.
        container.notifier(features::payroll::salaryPaymentsProvider).reload();
        settle();
        drawFrame(screen);
    }
}
BENCHMARK(BM_SalaryTabDraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform when constructed. The final 0 keeps
    // a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DatabaseService::shutdown();
    return 0;
}

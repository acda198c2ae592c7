/*
 * Leads the cashier from the table selector to a selected seat, or to a move or merge after a long
 * press. openTableSelector starts a chain of coroutines that waits for the tables, shows the table
 * dialog and then goes on to either the seat dialog or a manage sheet, and each dialog's answer
 * decides the next step. The opening widget is held by QPointer and checked again after a dialog
 * or sheet answers, because it can be destroyed in between. The container travels as a plain
 * pointer and has to outlive the whole chain.
 */
#include "features/cashier/tables/table_selector_flow.h"

#include "core/state/next_value.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/tables/manage_sheet.h"
#include "features/cashier/tables/seat_selector_dialog.h"
#include "features/cashier/tables/table_moves.h"
#include "features/cashier/tables/table_selector_dialog.h"
#include "features/cashier/tables/table_selector_model.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/table_pick_sheet.h"
#include "features/waiter/tables/tables_providers.h"

#include <QPointer>

#include <algorithm>

namespace features::cashier {

namespace {

const QString kTag = QStringLiteral("cashier");
const QString kLoadingTablesText = QStringLiteral("Loading tables…");
const QString kTablesNotLoadedText = QStringLiteral("Could not load the tables. Check the connection and try again.");
// Ten seconds, the longest the cashier is kept waiting for a table list that has not arrived.
constexpr int64_t kTablesWaitMs = 10'000;

bool shown(const QPointer<QWidget> &from) {
    // False for a widget that was destroyed as well as for one that is hidden.
    return from && from->isVisible();
}

// The moves as the counter runs them: the real pick sheets over `from`, and the snack bars of
// its window, taken now so the message shows even when the top bar has gone by then.
TableMoves countersMoves(QPointer<QWidget> from, state::ProviderContainer &container) {
    QPointer<SnackBarHost> host = SnackBarHost::of(from);
    PickSheets sheets;
    // The lambdas below capture this pointer by value; capturing the reference parameter itself by
    // reference would tie them to this function's scope.
    state::ProviderContainer *c = &container;
    // A coroutine lambda reaches its captures through the lambda object, so that object must live
    // until the pick has ended. The actions see to this by keeping their own copy of the sheets
    // while they run.
    sheets.pickTables = [from, c](TablePickRequest r) -> QCoro::Task<std::optional<std::vector<int64_t>>> {
        // With the widget gone the result is the same as a cancel, so the action ends without a
        // message.
        if (!from) co_return std::nullopt;
        auto picking = features::waiter::showTablePickSheet(from, *c, r.title, r.subtitle, r.options);
        co_return co_await std::move(picking);
    };
    sheets.pickSeat = [from, c](SeatPickRequest r) -> QCoro::Task<std::optional<int64_t>> {
        if (!from) co_return std::nullopt;
        auto picking = features::waiter::showSeatPickSheet(from, *c, r.table, r.title, r.subtitle, r.options);
        co_return co_await std::move(picking);
    };
    auto say = [host](const QString &text) {
        // The window may have closed while the orders were moving; the message is then dropped.
        if (!host) return;
        SnackBarMessage message;
        message.text = text;
        host->show(std::move(message));
    };
    return TableMoves(container, std::move(sheets), std::move(say), [from] { return shown(from); });
}

QCoro::Task<> manageTable(QPointer<QWidget> from, state::ProviderContainer *container, int64_t table) {
    auto asking = showTableManageSheet(from, table);
    const auto choice = co_await std::move(asking);
    // Covers a sheet closed without a choice and a widget that went away while it was open.
    if (!choice || !from) co_return;
    // Kept as a local so that it lives in this coroutine until the action has been awaited.
    const TableMoves moves = countersMoves(from, *container);
    // Only the chosen action is called, and anything other than move is taken as a merge into this
    // table.
    auto action = *choice == ManageChoice::move ? moves.moveWholeTable(table) : moves.mergeIntoTable(table);
    co_await std::move(action);
}

QCoro::Task<> manageSeat(QPointer<QWidget> from, state::ProviderContainer *container, int64_t table, int64_t seat) {
    auto asking = showSeatManageSheet(from, table, seat);
    const auto choice = co_await std::move(asking);
    if (!choice || !from) co_return;
    const TableMoves moves = countersMoves(from, *container);
    // The seat comes from a long press on an occupied ring seat, so it is 1 or more, as the seat
    // actions need.
    auto action = *choice == ManageChoice::move ? moves.moveSeat(table, seat) : moves.mergeSeat(table, seat);
    co_await std::move(action);
}

QCoro::Task<> chooseSeat(QPointer<QWidget> from, state::ProviderContainer *container, RestaurantTable table) {
    // The caller only made sure that the widget exists; one that is hidden by now gets no second
    // dialog.
    if (!shown(from)) co_return;
    // Puts the seats of the parked carts and of the open kitchen orders together, read once just
    // before the dialog is built.
    const auto occupied = occupiedSeatsOf(container->notifier(activeOrdersProvider).getOccupiedSeats(table.number),
                                          container->read(waiterOpenSeatsForTableProvider(table.number)));
    const QSize window = from->window()->size();
    auto *dialog = new SeatSelectorDialog(table, occupied, std::min(window.width(), window.height()));
    OverlayHost::of(from)->push(dialog);
    auto answering = answerOf(dialog);
    const QVariantMap answer = (co_await std::move(answering)).toMap();
    // A dialog closed without a value gives an empty map. The whole table answers with seat 0,
    // which is still an entry in the map, so it is not mistaken for a cancel.
    if (answer.isEmpty() || !from) co_return;
    const int64_t seat = answer.value(QStringLiteral("seat")).toLongLong();
    if (answer.value(QStringLiteral("manage")).toBool()) {
        auto managing = manageSeat(from, container, table.number, seat);
        co_await std::move(managing);
        co_return;
    }
    container->notifier(currentOrderProvider).selectTableAndSeat(table.number, seat);
}

// True once the restaurant's tables are known: a list still loading is not a restaurant without
// tables, so its settings' fallback tables are never offered for it. A wait that runs out says
// so; a list that failed keeps the fallback, so an unreachable cloud does not stop Dining.
QCoro::Task<bool> tablesKnown(QPointer<QWidget> from, state::ProviderContainer *container) {
    using features::waiter::firestoreTablesProvider;
    const auto &tables = container->read(firestoreTablesProvider);
    // A list that is being reloaded with an earlier value at hand counts as known, so the wait is
    // only for the very first one.
    if (!tables.isLoading() || tables.latestOrNull()) co_return true;
    // The progress dialog may be gone before the wait ends, hence the guarded pointer and the test
    // before closing it.
    const QPointer<ProgressDialog> loading(ProgressDialog::open(from, kLoadingTablesText));
    auto waiting = state::nextValueWithin(*container, firestoreTablesProvider, kTablesWaitMs);
    const state::NextValue outcome = co_await std::move(waiting);
    if (loading) loading->close();
    // The tables have arrived, but the selector goes on only if the widget is still visible;
    // otherwise it ends here without a message.
    if (outcome == state::NextValue::data) co_return shown(from);
    if (QPointer<SnackBarHost> host = SnackBarHost::of(from)) {
        SnackBarMessage message;
        message.text = kTablesNotLoadedText;
        host->show(std::move(message));
    }
    co_return false;
}

QCoro::Task<> runTableSelector(QPointer<QWidget> from, state::ProviderContainer *container) {
    auto knowing = tablesKnown(from, container);
    if (!co_await std::move(knowing) || !from) co_return;
    // A reference into the provider's value, used only before the next suspension.
    const RestaurantSettings &settings = *container->read(settingsProvider);
    // A local copy that the dialog gets its own copy of. It is needed again after the answer, to
    // find the full table for the number that was pressed.
    const std::vector<RestaurantTable> tables =
        selectorTables(features::waiter::servedList(container->read(features::waiter::firestoreTablesProvider)),
                       settings.numberOfTables, settings.seatsPerTable);
    const std::vector<Zone> zones =
        features::waiter::servedList(container->read(features::waiter::firestoreZonesProvider));
    auto *dialog = new TableSelectorDialog(tables, zones, *container, from->window()->height());
    OverlayHost::of(from)->push(dialog);
    auto answering = answerOf(dialog);
    const QVariantMap answer = (co_await std::move(answering)).toMap();
    // Cancel closes the dialog without a value, which arrives here as an empty map.
    if (answer.isEmpty() || !from) co_return;
    const int64_t number = answer.value(QStringLiteral("table")).toLongLong();
    if (answer.value(QStringLiteral("manage")).toBool()) {
        auto managing = manageTable(from, container, number);
        co_await std::move(managing);
        co_return;
    }
    // Searches the list the dialog was built from, not the current one, so a table changed
    // meanwhile is used as it was when shown.
    const auto table =
        std::find_if(tables.begin(), tables.end(), [number](const RestaurantTable &t) { return t.number == number; });
    if (table == tables.end()) co_return;
    auto choosing = chooseSeat(from, container, *table);
    co_await std::move(choosing);
}

}  // namespace

void openTableSelector(QWidget *from, state::ProviderContainer &container) {
    // Without a widget or an overlay to show the dialog on, the call does nothing, and it returns
    // before the guard is touched.
    if (!from || !OverlayHost::of(from)) return;
    // A refusal from the guard ends the call before a coroutine is started, so no dialog is opened
    // for it.
    if (!container.read(tableSelectorGuardProvider)->tryOpen()) return;
    async::fireAndForget(runTableSelector(from, &container), kTag);
}

}  // namespace features::cashier

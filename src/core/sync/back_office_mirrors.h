#pragma once

#include "core/database/box/box.h"
#include "core/state/providers.h"
#include "core/sync/live_collection_mirror.h"
#include "core/utils/date_time.h"
#include "models/auth_session.h"
#include "models/expense.h"
#include "models/inventory.h"
#include "models/party.h"
#include "models/payroll.h"

#include <functional>
#include <optional>

// The live mirrors of other devices' expenses, parties, attendance marks and salary payments
// into this device's boxes. The
// providers that own them (`expenseLiveSyncProvider`, `partyLiveSyncProvider`) run
// `runExpenseLiveSync` or `runPartyLiveSync` as their body, passing the reload of their lists:
//
//   inline const auto partyLiveSyncProvider = state::Provider<void>("partyLiveSync", [](state::Ref &ref) {
//       livesync::runPartyLiveSync(ref, [ref]() mutable { ref.notifier(partiesProvider).reload(); });
//   });
namespace livesync {

// The session the mirrors follow: every change of it starts them again. None by itself; the
// application gives it the signed-in session (app_wiring::providerOverrides), as core never
// reaches into the auth area.
inline const auto liveSyncSessionProvider = state::Provider<std::optional<AuthSession>>(
    QStringLiteral("liveSyncSession"), [](state::Ref &) { return std::optional<AuthSession>(); });

// Only the roles that also mirror bills (owner, manager, cashier) mirror these boxes.
bool mirrorsIntoBoxes(const std::optional<AuthSession> &session);
// The stock items are mirrored on those and on the kitchen's devices (its stock requests list them).
bool mirrorsStockItems(const std::optional<AuthSession> &session);

// What one mirror passes to listenCollectionIntoBox besides its owner and refresh.
struct BoxMirror {
    QString collection;
    UpsertRecord upsert;
    RemoveRecord remove;
    QString tag;
    std::optional<cloud::Filter> query;
};

// "expenses" dated after the 30 days before `builtAt`, into `box`, tag "ExpenseSync".
BoxMirror expenseMirror(box::TypedBox<Expense> &box, const DateTime &builtAt);
// Every "parties" document into `box`, tag "PartySync".
BoxMirror partyMirror(box::TypedBox<Party> &box);
// "attendance" and "salary_payments" of the 200 days before `builtAt` (what a restore brings), so
// a payment made on one desk shows as paid on the others; tags "AttendanceSync", "SalarySync".
BoxMirror attendanceMirror(box::TypedBox<AttendanceRecord> &box, const DateTime &builtAt);
BoxMirror salaryPaymentMirror(box::TypedBox<SalaryPayment> &box, const DateTime &builtAt);

// Every "inventory" document into `box`, tag "StockSync".
BoxMirror stockItemMirror(box::TypedBox<InventoryItem> &box);
// "inventory_movements" dated after the 30 days before `builtAt`, into `box`, tag "StockMovementSync".
BoxMirror stockMovementMirror(box::TypedBox<StockMovement> &box, const DateTime &builtAt);

void listenIntoBox(state::Ref &owner, BoxMirror mirror, std::function<void()> onRefresh);

// Watch the session and, for the roles that mirror, listen into the device's own box.
void runExpenseLiveSync(state::Ref &ref, std::function<void()> onRefresh);
void runPartyLiveSync(state::Ref &ref, std::function<void()> onRefresh);
void runAttendanceLiveSync(state::Ref &ref, std::function<void()> onRefresh);
void runSalaryPaymentLiveSync(state::Ref &ref, std::function<void()> onRefresh);
// The stock items (owner, manager, cashier, kitchen) and the last 30 days of movements (owner,
// manager, cashier); `onRefresh` runs after either changed the boxes.
void runStockLiveSync(state::Ref &ref, std::function<void()> onRefresh);

}  // namespace livesync

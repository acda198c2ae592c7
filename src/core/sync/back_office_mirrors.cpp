/*
 * Describes for each local box which cloud collection feeds it, how a document is written or
 * dropped and how far back the query reaches, then starts the listening. A run function watches
 * the session, stops if the role does not mirror, and builds a BoxMirror that listenIntoBox hands
 * on piece by piece. The boxes are captured by reference, so they must outlive the mirrors that
 * write into them.
 */
#include "core/sync/back_office_mirrors.h"

#include "core/database/database_service.h"

namespace livesync {

namespace {

// Both windows count days of 86'400 seconds: 30 × 86'400 = 2'592'000 and 200 × 86'400 =
// 17'280'000.
constexpr int64_t kExpenseWindowSeconds = 2'592'000;  // 30 days, also for stock movements
constexpr int64_t kPayrollWindowSeconds = 17'280'000;  // 200 days

cloud::Filter datedAfter(const QString &field, const DateTime &builtAt, int64_t windowSeconds) {
    // The bound is fixed when the mirror is built and does not move while it lives. The comparison
    // is strict, so a record dated exactly at the bound is left out.
    const QString since = builtAt.toLocal().addSeconds(-windowSeconds).toIso8601String();
    return cloud::Filter{cloud::FieldPath::parse(field), cloud::Op::Greater, since};
}

// Stores the record its map reads as under the record's own id (not the document id); a
// record without an id is left out.
template <typename T>
UpsertRecord upsertInto(box::TypedBox<T> &box) {
    return [&box](QString, QVariantMap data) -> QCoro::Task<bool> {
        T record = T::fromMap(data);
        if (record.id.isEmpty()) co_return false;
        // Copied first, since the record is moved from in the same call that needs its id.
        const QString id = record.id;
        QCoro::Task<> storing = box.put(id, std::move(record));
        co_await storing;
        co_return true;
    };
}

template <typename T>
RemoveRecord removeFrom(box::TypedBox<T> &box) {
    // A removal carries no fields, so the document id is the only key to look under. A key the box
    // does not hold gives false and so counts towards no refresh.
    return [&box](QString documentId) -> QCoro::Task<bool> {
        if (!box.containsKey(documentId)) co_return false;
        QCoro::Task<> removing = box.remove(documentId);
        co_await removing;
        co_return true;
    };
}

}  // namespace

bool mirrorsIntoBoxes(const std::optional<AuthSession> &session) {
    if (!session) return false;
    const QString &role = session->role;
    // Roles are compared exactly, case included; any other role gives false, as no session does.
    return role == QLatin1String("admin") || role == QLatin1String("cashier") || role == QLatin1String("manager");
}

BoxMirror expenseMirror(box::TypedBox<Expense> &box, const DateTime &builtAt) {
    return BoxMirror{QStringLiteral("expenses"), upsertInto(box), removeFrom(box), QStringLiteral("ExpenseSync"),
                     datedAfter(QStringLiteral("dateTime"), builtAt, kExpenseWindowSeconds)};
}

BoxMirror attendanceMirror(box::TypedBox<AttendanceRecord> &box, const DateTime &builtAt) {
    return BoxMirror{QStringLiteral("attendance"), upsertInto(box), removeFrom(box), QStringLiteral("AttendanceSync"),
                     datedAfter(QStringLiteral("date"), builtAt, kPayrollWindowSeconds)};
}

BoxMirror salaryPaymentMirror(box::TypedBox<SalaryPayment> &box, const DateTime &builtAt) {
    return BoxMirror{QStringLiteral("salary_payments"), upsertInto(box), removeFrom(box), QStringLiteral("SalarySync"),
                     datedAfter(QStringLiteral("dateTime"), builtAt, kPayrollWindowSeconds)};
}

bool mirrorsStockItems(const std::optional<AuthSession> &session) {
    // The session is tested again because the first call also gives false when there is none.
    return mirrorsIntoBoxes(session) || (session && session->role == QLatin1String("kitchen"));
}

BoxMirror stockItemMirror(box::TypedBox<InventoryItem> &box) {
    return BoxMirror{QStringLiteral("inventory"), upsertInto(box), removeFrom(box), QStringLiteral("StockSync"),
                     std::nullopt};
}

BoxMirror stockMovementMirror(box::TypedBox<StockMovement> &box, const DateTime &builtAt) {
    return BoxMirror{QStringLiteral("inventory_movements"), upsertInto(box), removeFrom(box),
                     QStringLiteral("StockMovementSync"), datedAfter(QStringLiteral("dateTime"), builtAt, kExpenseWindowSeconds)};
}

BoxMirror partyMirror(box::TypedBox<Party> &box) {
    return BoxMirror{QStringLiteral("parties"), upsertInto(box), removeFrom(box), QStringLiteral("PartySync"),
                     std::nullopt};
}

void listenIntoBox(state::Ref &owner, BoxMirror mirror, std::function<void()> onRefresh) {
    listenCollectionIntoBox(owner, std::move(mirror.collection), std::move(onRefresh), std::move(mirror.upsert),
                            std::move(mirror.remove), std::move(mirror.tag), std::move(mirror.query));
}

void runExpenseLiveSync(state::Ref &ref, std::function<void()> onRefresh) {
    // The watch comes before the early return, so a run that started no mirror is still repeated
    // when the session changes, for example after a sign-in.
    if (!mirrorsIntoBoxes(ref.watch(liveSyncSessionProvider))) return;
    listenIntoBox(ref, expenseMirror(DatabaseService::expensesBox(), DateTime::now()), std::move(onRefresh));
}

void runPartyLiveSync(state::Ref &ref, std::function<void()> onRefresh) {
    if (!mirrorsIntoBoxes(ref.watch(liveSyncSessionProvider))) return;
    listenIntoBox(ref, partyMirror(DatabaseService::partiesBox()), std::move(onRefresh));
}

void runStockLiveSync(state::Ref &ref, std::function<void()> onRefresh) {
    const std::optional<AuthSession> session = ref.watch(liveSyncSessionProvider);
    if (!mirrorsStockItems(session)) return;
    // `onRefresh` is copied here because the second mirror may still need it. Each mirror has its
    // own refresh timer, so a change to both collections can run it twice.
    listenIntoBox(ref, stockItemMirror(DatabaseService::inventoryBox()), onRefresh);
    // A kitchen session passes the check above but not this one, so it gets the items without the
    // movements.
    if (mirrorsIntoBoxes(session))
        listenIntoBox(ref, stockMovementMirror(DatabaseService::inventoryMovementsBox(), DateTime::now()),
                      std::move(onRefresh));
}

void runAttendanceLiveSync(state::Ref &ref, std::function<void()> onRefresh) {
    if (!mirrorsIntoBoxes(ref.watch(liveSyncSessionProvider))) return;
    // The current time is read on each run, so a rebuild moves the 200-day window forward.
    listenIntoBox(ref, attendanceMirror(DatabaseService::attendanceBox(), DateTime::now()), std::move(onRefresh));
}

void runSalaryPaymentLiveSync(state::Ref &ref, std::function<void()> onRefresh) {
    if (!mirrorsIntoBoxes(ref.watch(liveSyncSessionProvider))) return;
    listenIntoBox(ref, salaryPaymentMirror(DatabaseService::salaryPaymentsBox(), DateTime::now()),
                  std::move(onRefresh));
}

}  // namespace livesync

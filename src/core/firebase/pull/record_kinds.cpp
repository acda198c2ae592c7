/*
 * Builds the descriptions that let one generic pull handle different record kinds. Categories,
 * menu items and bills go through FirebaseService readers, which also get the document's id; the
 * other kinds are read from the document's data alone. A kind given a date key can be fetched by
 * window, and one with an empty key is fetched whole.
 */
#include "core/firebase/pull/record_kinds.h"

#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"

namespace firebase::pull {

namespace {

// A kind whose documents are read by the record's own map reader.
template <typename T>
RecordKind<T> byMapReader(const char *collection, box::TypedBox<T> &(*box)(), const char *dateKey) {
    // The box is kept as a function and looked up when a pull uses it, not when the kind is built.
    return RecordKind<T>{QString::fromLatin1(collection), box, QString::fromLatin1(dateKey),
                         [](const DocSnapshot &doc) -> std::optional<T> { return T::fromMap(doc.data); }};
}

}  // namespace

RecordKind<Category> categoryKind() {
    return {QStringLiteral("categories"), &DatabaseService::categoriesBox, QString(),
            [](const DocSnapshot &doc) -> std::optional<Category> {
                return FirebaseService::categoryFromDoc(doc.data, doc.id);
            }};
}

RecordKind<MenuItem> menuItemKind() {
    return {QStringLiteral("menu_items"), &DatabaseService::menuItemsBox, QString(),
            [](const DocSnapshot &doc) -> std::optional<MenuItem> {
                return FirebaseService::menuItemFromDoc(doc.data, doc.id);
            }};
}

RecordKind<Expense> expenseKind() {
    return byMapReader<Expense>("expenses", &DatabaseService::expensesBox, "dateTime");
}

RecordKind<Party> partyKind() {
    return byMapReader<Party>("parties", &DatabaseService::partiesBox, "");
}

RecordKind<InventoryItem> inventoryItemKind() {
    return byMapReader<InventoryItem>("inventory", &DatabaseService::inventoryBox, "");
}

RecordKind<StockMovement> stockMovementKind() {
    return byMapReader<StockMovement>("inventory_movements", &DatabaseService::inventoryMovementsBox, "dateTime");
}

RecordKind<AttendanceRecord> attendanceKind() {
    // The key must be a field the documents really hold, since a range filter leaves out documents
    // that lack it; here it is "date", not "dateTime".
    return byMapReader<AttendanceRecord>("attendance", &DatabaseService::attendanceBox, "date");
}

RecordKind<SalaryPayment> salaryPaymentKind() {
    return byMapReader<SalaryPayment>("salary_payments", &DatabaseService::salaryPaymentsBox, "dateTime");
}

RecordKind<Bill> billKind() {
    // The restore compares this key with an ISO 8601 text 200 days back, so older bills are not
    // fetched.
    return {QStringLiteral("bills"), &DatabaseService::billsBox, QStringLiteral("dateTime"),
            [](const DocSnapshot &doc) { return FirebaseService::billFromCloud(doc.data, doc.id); }};
}

}  // namespace firebase::pull

#pragma once

#include "core/database/box/box.h"
#include "core/firebase/cloud_store.h"
#include "models/bill.h"
#include "models/expense.h"
#include "models/inventory.h"
#include "models/menu.h"
#include "models/party.h"
#include "models/payroll.h"

#include <QString>

#include <functional>
#include <optional>

namespace firebase::pull {

// One record kind as the pulls see it: its cloud collection under the root, its local box,
// the key its dated documents are windowed by (empty: every document is fetched), and how a
// document becomes a record (none: the document is left out).
template <typename T>
struct RecordKind {
    QString collection;
    box::TypedBox<T> &(*box)();
    QString dateKey;
    std::function<std::optional<T>(const DocSnapshot &)> read;
};

RecordKind<Category> categoryKind();
RecordKind<MenuItem> menuItemKind();
RecordKind<Expense> expenseKind();
RecordKind<Party> partyKind();
RecordKind<InventoryItem> inventoryItemKind();
RecordKind<StockMovement> stockMovementKind();
RecordKind<AttendanceRecord> attendanceKind();
RecordKind<SalaryPayment> salaryPaymentKind();
RecordKind<Bill> billKind();

}  // namespace firebase::pull

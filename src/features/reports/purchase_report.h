#pragma once

// The purchase bills of the report period, narrowed to what one shift's till drawer paid, with
// what was entered during that shift without touching the drawer set apart.

#include "features/reports/report_period.h"
#include "models/cash_session.h"
#include "models/purchase_bill.h"

#include <optional>
#include <vector>

namespace features::reports {

struct SupplierPurchaseRow {
    int64_t count = 0;
    QString supplier;
    double total = 0;
    bool operator==(const SupplierPurchaseRow &) const = default;
};

struct ReportPurchases {
    std::vector<PurchaseBill> bills;  // in scope, newest date first
    double totalPurchased = 0;
    double inputVat = 0;
    double paidTotal = 0;
    double creditTotal = 0;
    std::vector<SupplierPurchaseRow> bySupplier;  // largest total first
    std::vector<PurchaseBill> notFromDrawer;      // entered during the chosen shift, no drawer
};

// `shift` is the chosen shift when the scope names one that today's shifts know.
ReportPurchases reportPurchasesOf(std::vector<PurchaseBill> bills, const std::optional<ReportShiftFilter> &scope,
                                  const std::optional<CashSession> &shift, const DateTime &now);

}  // namespace features::reports

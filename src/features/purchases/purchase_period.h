#pragma once

// One calendar month of purchases: how many bills, what they came to, the input tax, what was
// paid at once and what was taken on credit, and the same per supplier.

#include "core/utils/date_time.h"
#include "models/purchase_bill.h"

#include <QCoroTask>
#include <QString>

#include <utility>
#include <vector>

namespace features::purchases {

class PurchaseRepository;

struct SupplierPurchases {
    int64_t count = 0;
    QString supplier;
    double total = 0;

    bool operator==(const SupplierPurchases &) const = default;
};

struct PurchasePeriodData {
    int64_t billCount = 0;
    double totalPurchased = 0;
    double inputTax = 0;
    double paidCash = 0;
    double onCredit = 0;
    std::vector<SupplierPurchases> bySupplier;  // largest total first

    bool operator==(const PurchasePeriodData &) const = default;
};

// The first day of `at`'s month at local midnight.
DateTime monthStart(const DateTime &at);
// [first of the month, first of the next month), local midnights.
std::pair<DateTime, DateTime> monthBounds(const DateTime &month);
// The month `step` months away from `month` (a month start).
DateTime shiftMonth(const DateTime &month, int step);

// Folds the bills of one month; only "Credit" exactly counts as credit.
PurchasePeriodData foldPeriod(const std::vector<PurchaseBill> &bills);

// The month's figures from the cloud, waiting at most 8 s; any failure is logged and gives the
// empty record.
QCoro::Task<PurchasePeriodData> loadPurchasePeriod(PurchaseRepository repository, DateTime month);

}  // namespace features::purchases

#pragma once

// The tax for filing: the output tax of the period's (scoped) bills, its business-to-business part,
// the input tax of the purchase bills dated on the period's days, and the net.

#include "core/database/repositories/bill_repository.h"
#include "models/purchase_bill.h"

#include <QCoroTask>

#include <functional>
#include <vector>

namespace features::reports {

inline constexpr int64_t kVatInputWaitMs = 8'000;

struct VatReportData {
    double outputVat = 0;
    double b2bVat = 0;
    double inputVat = 0;
    int64_t purchaseCount = 0;
    // The purchase bills could not be read (in time): the input is missing from the net.
    bool inputIncomplete = false;

    double netPayable() const { return outputVat - inputVat; }
    bool operator==(const VatReportData &) const = default;
};

// The purchase bills whose "date" lies in [from, to): local midnight of the first day to local
// midnight after the last.
using PurchaseBillsDated = std::function<QCoro::Task<std::vector<PurchaseBill>>(DateTime from, DateTime to)>;

// Output side from the bills; input side read through `purchases`, bounded at 8 s. A failed or
// late read is logged and leaves the input at 0 with `inputIncomplete` set.
QCoro::Task<VatReportData> vatReportOf(BillRepository::Bills live, DateTime firstDay, DateTime lastDay,
                                       PurchaseBillsDated purchases);

}  // namespace features::reports

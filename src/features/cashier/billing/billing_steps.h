#pragma once

// Steps every minting path of the billing service shares.

#include "core/region/region_config.h"
#include "models/bill.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace features::cashier::detail {

// The next number of this device's series, formatted.
QCoro::Task<QString> nextBillNumber();
// Stores the bill and starts its push; the push's failure is the gateway's to log.
QCoro::Task<Bill> saveAndPush(Bill bill);

// The bill's taxes, round-off, total and VAT mode from its computed totals.
void applyTotals(Bill &bill, const BillTotals &totals);
double sumOf(const std::vector<BillItem> &lines);
std::optional<QString> nonEmpty(const QString &text);
std::optional<QString> trimmedOrNone(const std::optional<QString> &text);

}  // namespace features::cashier::detail

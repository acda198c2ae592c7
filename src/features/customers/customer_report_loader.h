#pragma once

#include "features/cashier/order/customer_repository.h"
#include "features/customers/customer_report_model.h"

#include <QCoroTask>

class RegionConfig;

namespace features::customers {

// The report's rows from the saved customers of `customers` (none when the cloud cannot answer)
// and every bill stored on this device, phones read the region's way.
QCoro::Task<std::vector<CustomerRow>> loadCustomerRows(cashier::CustomerRepository customers,
                                                       const RegionConfig *region);
// One customer's stored bills.
CustomerBills storedBillsOf(const QString &mobile, const RegionConfig &region);
// Writes the CSV of `rows` to "customers.csv" in the temporary folder and offers it on the
// share sheet; a failure is thrown to the caller.
QCoro::Task<> shareCustomersCsv(std::vector<CustomerRow> rows);

}  // namespace features::customers

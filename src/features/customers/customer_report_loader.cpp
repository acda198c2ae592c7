/*
 * Connects the customer report's pure functions to their surroundings: saved customers, the local
 * bills box and the share sheet. Bills are read afresh on each call, and nothing is cached here.
 */
#include "features/customers/customer_report_loader.h"

#include "core/database/database_service.h"
#include "core/pdf/pdf_files.h"
#include "core/region/region_config.h"
#include "platform/share_sheet.h"

namespace features::customers {

namespace {

std::vector<std::shared_ptr<Bill>> storedBills() {
    try {
        return DatabaseService::billsBox().values();
    } catch (const std::exception &) {
        return {};  // boxes not open: no bills to show
    }
}

}  // namespace

QCoro::Task<std::vector<CustomerRow>> loadCustomerRows(cashier::CustomerRepository customers,
                                                       const RegionConfig *region) {
    auto reading = customers.getAll();
    const std::vector<cashier::SavedCustomer> saved = co_await reading;
    // The bills are read after the wait, so one stored meanwhile is counted. `region` must stay
    // valid until then.
    co_return customerRows(saved, storedBills(), *region);
}

CustomerBills storedBillsOf(const QString &mobile, const RegionConfig &region) {
    return billsOfCustomer(mobile, storedBills(), region);
}

QCoro::Task<> shareCustomersCsv(std::vector<CustomerRow> rows) {
    // The share sheet takes a path, so the text is written to disk first.
    const QString path = pdf::writeTemporary(customersCsv(rows).toUtf8(), kCsvFileName);
    co_await platform::shareSheet().shareFile(path, QStringLiteral("Customer details"), QString(),
                                              QStringLiteral("text/csv"));
}

}  // namespace features::customers

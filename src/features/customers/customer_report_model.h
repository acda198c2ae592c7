#pragma once

// The customer report without widgets: saved customers joined with the phones of the stored
// bills, its filters and its CSV text; and one customer's bills for the detail page.

#include "core/region/region_config.h"
#include "core/utils/date_time.h"
#include "features/cashier/order/customer_repository.h"
#include "models/bill.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace features::customers {

struct CustomerRow {
    QString name;
    QString mobile;
    QString address;
    int64_t orders = 0;
    double spend = 0;
    std::optional<DateTime> lastOrder;
    bool operator==(const CustomerRow &) const = default;
};

// The rows of the report: every saved customer with a phone key (a later one of a key winning)
// and every bill phone of 8 digits or more (voided bills skipped), by spend, then last order.
// Phones are one customer's the region's way: "+91 98765 43210" and "9876543210" are one row,
// shown "+91 9876543210" when no saved customer names the number.
std::vector<CustomerRow> customerRows(const std::vector<cashier::SavedCustomer> &saved,
                                      const std::vector<std::shared_ptr<Bill>> &bills, const RegionConfig &region);

enum class CustomerSegment { all, fresh, repeated };
std::vector<CustomerRow> visibleCustomers(const std::vector<CustomerRow> &rows, CustomerSegment segment,
                                          const QString &query);
// The counts of the three chips, over all rows.
struct SegmentCounts {
    int all = 0;
    int fresh = 0;
    int repeated = 0;
};
SegmentCounts segmentCounts(const std::vector<CustomerRow> &rows);

// The file shared by the export: a header and one line per row, LF endings, no BOM. A name or
// address that a spreadsheet would run as a formula gets a leading "'" inside its quotes.
QString customersCsv(const std::vector<CustomerRow> &rows);
inline const QString kCsvFileName = QStringLiteral("customers.csv");

// "3 orders · 9 Mar", "1 order".
QString ordersText(const CustomerRow &row);
// The first character of the trimmed name in upper case, or "#".
QString customerBadge(const CustomerRow &row);

// The detail page: the phone's live bills, latest first, and their total.
struct CustomerBills {
    std::vector<std::shared_ptr<Bill>> bills;
    double spend = 0;
};
CustomerBills billsOfCustomer(const QString &mobile, const std::vector<std::shared_ptr<Bill>> &bills,
                              const RegionConfig &region);
// "d MMM yyyy, h:mm a".
QString billTimeText(const DateTime &at);
// "3 items · Cash".
QString billLineText(const Bill &bill);

}  // namespace features::customers

/*
 * Checks how saved customers and bills become customer rows, and what is then made of those rows:
 * segment counts, search results, short order texts and a CSV export. Bills are joined to
 * customers by phone under the region's rules, both for the rows and for the detail of one
 * customer, so the two views must agree on what counts as the same number. The last test hands the
 * exported file to Python and compares every cell it reads back.
 */
#include "features/customers/customer_report_model.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features::customers;
using features::cashier::SavedCustomer;

namespace {

// The defaults describe a valid cash bill, so a test names only what deviates, such as voided or
// Pending.
std::shared_ptr<Bill> bill(const QString &phone, double total, const DateTime &at, bool voided = false,
                           const QString &method = "Cash") {
    auto b = std::make_shared<Bill>();
    b->customerPhone = phone;
    b->total = total;
    b->dateTime = at;
    b->isCancelled = voided;
    b->paymentMethod = method;
    return b;
}

// Noon keeps each bill well away from midnight, so the calendar day in the expected texts is
// unambiguous.
DateTime day(int d) { return DateTime::local(2026, 3, d, 12); }

TEST(CustomerReport, phonesJoinTheRegionsWay) {
    // The first three bills spell one number in three ways. The seven-digit phone and the blank
    // one give no row, while eight digits are enough for one.
    const std::vector<std::shared_ptr<Bill>> bills = {
        bill("98765-43210", 100, day(1)),  bill("9876543210", 50, day(3)),   bill("+91 9876543210", 10, day(2)),
        bill("1234567", 999, day(2)),      bill("12345678", 5, day(2)),      bill("55555555", 70, day(4), true),
        bill("55555555", 30, day(5), false, "Pending"), bill("   ", 40, day(5)),
    };
    // The first row adds up 100 + 50 + 10 = 160 and takes the latest date, day 3, although that
    // bill is not the last in the list. The expected order fits highest spend first: 160, 30, 5.
    const std::vector<CustomerRow> rows = customerRows({}, bills, RegionConfig::india());
    ASSERT_EQ(rows.size(), 3u);
    // With or without +91 or a leading 0, one customer.
    EXPECT_EQ(rows[0], (CustomerRow{"", "+91 9876543210", "", 3, 160, day(3)}));
    EXPECT_EQ(rows[1].mobile, "55555555");  // the pending bill counts, the voided one does not
    EXPECT_EQ(rows[1].orders, 1);
    EXPECT_EQ(rows[1].spend, 30);
    EXPECT_EQ(rows[2].mobile, "12345678");

    // In the UAE nine digits are the mobile; ten digits without a dial code are another number.
    const std::vector<std::shared_ptr<Bill>> dubai = {bill("050 123 4567", 10, day(1)),
                                                      bill("+971501234567", 20, day(2)), bill("9876543210", 5, day(3))};
    // The first two bills share 501234567 once the 0 and the dial code are gone, giving 2 orders
    // and 10 + 20 = 30. The ten-digit number stays as typed, without a dial code added.
    const std::vector<CustomerRow> uae = customerRows({}, dubai, RegionConfig::uae());
    ASSERT_EQ(uae.size(), 2u);
    EXPECT_EQ(uae[0], (CustomerRow{"", "+971 501234567", "", 2, 30, day(2)}));
    EXPECT_EQ(uae[1].mobile, "9876543210");
    // The detail lookup normalises its argument too, so a number typed with a leading 0 finds the
    // bill stored with +971.
    EXPECT_EQ(billsOfCustomer("0501234567", dubai, RegionConfig::uae()).bills.size(), 2u);
}

TEST(CustomerReport, savedCustomersTakeTheirBillsOrTheirSavedFigures) {
    // The first two entries share a key despite the space in one of them. The entry without a
    // phone has no key and yields no row.
    const std::vector<SavedCustomer> saved = {
        SavedCustomer{"98765 43210", "Old", "", 9, day(1)},
        SavedCustomer{"9876543210", "Ramesh", "MG Road", 9, day(1)},  // the later one of a key wins
        SavedCustomer{"4444 3333", "Never billed", "", 3, day(2)},
        SavedCustomer{"", "No phone", "", 1, day(2)},
    };
    const std::vector<CustomerRow> rows = customerRows(saved, {bill("9876543210", 20, day(6))}, RegionConfig::india());
    ASSERT_EQ(rows.size(), 2u);
    // Once a customer has a bill, the bills replace the saved figures: 1 order, not the saved 9,
    // and the bill's own date.
    EXPECT_EQ(rows[0], (CustomerRow{"Ramesh", "9876543210", "MG Road", 1, 20, day(6)}));
    // Without bills the saved count and date stand, and the spend is 0.
    EXPECT_EQ(rows[1], (CustomerRow{"Never billed", "4444 3333", "", 3, 0, day(2)}));

    // Ramesh with 1 order is the fresh one, and the customer with 3 saved orders is the repeated
    // one.
    const SegmentCounts counts = segmentCounts(rows);
    EXPECT_EQ(counts.all, 2);
    EXPECT_EQ(counts.fresh, 1);
    EXPECT_EQ(counts.repeated, 1);
    EXPECT_EQ(visibleCustomers(rows, CustomerSegment::repeated, "").size(), 1u);
    // Search ignores case and looks in both name and mobile. It is combined with the segment, so
    // "ram" finds nobody among the repeated customers.
    EXPECT_EQ(visibleCustomers(rows, CustomerSegment::all, "RAM").size(), 1u);
    EXPECT_EQ(visibleCustomers(rows, CustomerSegment::all, "4444 33").size(), 1u);
    EXPECT_EQ(visibleCustomers(rows, CustomerSegment::repeated, "ram").size(), 0u);
    EXPECT_EQ(ordersText(rows[0]), "1 order · 6 Mar");
    // A row without a last order leaves out the date as well as the separator.
    EXPECT_EQ(ordersText(CustomerRow{}), "0 orders");
}

TEST(CustomerReport, csvQuotesAndDefusesFormulas) {
    // Quotes inside a cell are doubled, and names or addresses starting with =, @ or - get a
    // leading apostrophe. The mobile keeps its leading + unchanged, and a missing date leaves an
    // empty last field.
    const std::vector<CustomerRow> rows = {
        CustomerRow{"Ravi \"RK\" Kumar", "98765", "Flat 2, \"A\" block", 3, 1250, day(9)},
        CustomerRow{"=HYPERLINK(\"x\")", "+971 50", "-1", 1, 0.5, std::nullopt},
        CustomerRow{"@me", "9", "", 0, 0, std::nullopt},
    };
    EXPECT_EQ(customersCsv(rows),
              "Name,Mobile,Address,Orders,Total Spend,Last Order\n"
              "\"Ravi \"\"RK\"\" Kumar\",\"98765\",\"Flat 2, \"\"A\"\" block\",3,1250.00,2026-03-09\n"
              "\"'=HYPERLINK(\"\"x\"\")\",\"+971 50\",\"'-1\",1,0.50,\n"
              "\"'@me\",\"9\",\"\",0,0.00,\n");
}

TEST(CustomerReport, theDetailCountsTheBillsAfresh) {
    const std::vector<std::shared_ptr<Bill>> bills = {bill("98765 43210", 10, day(1)), bill("9876543210", 20, day(3)),
                                                      bill("9876543210", 99, day(4), true), bill("1", 5, day(2))};
    // The voided 99 is left out, so the spend is 10 + 20 = 30, and the newer bill of 20 comes
    // first.
    const CustomerBills found = billsOfCustomer("98765-43210", bills, RegionConfig::india());
    ASSERT_EQ(found.bills.size(), 2u);
    EXPECT_EQ(found.bills[0]->total, 20);
    EXPECT_EQ(found.spend, 30);
    EXPECT_TRUE(billsOfCustomer("4444", bills, RegionConfig::india()).bills.empty());
    EXPECT_EQ(billTimeText(DateTime::local(2026, 3, 9, 15, 4)), "9 Mar 2026, 3:04 PM");
}

// Python's csv module, a reader the owner's spreadsheet agrees with, reads the file back as the
// rows shown: quotes, commas, line breaks and Arabic names included.
TEST(CustomerReport, theCsvReadsBackWithPythonsCsvModuleAsTheRowsShown) {
    const std::vector<CustomerRow> rows = {
        CustomerRow{"Ravi \"RK\" Kumar", "98765 43210", "Flat 2, \"A\" block\nMG Road", 3, 1250, day(9)},
        CustomerRow{"محمد", "+971 50 123 4567", "", 1, 10.5, std::nullopt},
        CustomerRow{"=1+2", "9", "@home", 0, 0, std::nullopt},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(kCsvFileName));
    // Without the Text flag Qt writes line ends unchanged, so Python sees exactly the exported
    // bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(customersCsv(rows).toUtf8());
    // Closing flushes the file before the other process opens it.
    file.close();
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))",
                             file.fileName()});
    // This is also false when python3 cannot be started, so the test needs it on the path.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Output that is not JSON becomes an empty array, which the size check below turns into a
    // failure.
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    const QList<QStringList> expected = {
        {"Name", "Mobile", "Address", "Orders", "Total Spend", "Last Order"},
        {"Ravi \"RK\" Kumar", "98765 43210", "Flat 2, \"A\" block\nMG Road", "3", "1250.00", "2026-03-09"},
        {"محمد", "+971 50 123 4567", "", "1", "10.50", ""},
        {"'=1+2", "9", "'@home", "0", "0.00", ""},  // defused, so a spreadsheet shows them as text
    };
    // An assert, not an expect, because the loop indexes expected by the row number of the file.
    ASSERT_EQ(read.size(), expected.size());
    for (int i = 0; i < read.size(); ++i) {
        QStringList cells;
        // The csv reader returns text for every cell, so amounts are compared as "1250.00" and not
        // as numbers.
        for (const QJsonValue &cell : read[i].toArray()) cells << cell.toString();
        EXPECT_EQ(cells, expected[i]) << i;
    }
}

}  // namespace

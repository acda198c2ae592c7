#pragma once

// The sales report as CSV text: the summary blocks, then one line per bill, oldest first.

#include "features/reports/sales_report_inputs.h"
#include "models/bill.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace features::reports {

// The plain values of one bill that the bill lines are made of.
struct CsvBillRow {
    QString billNumber;
    double cgst = 0;
    double discount = 0;
    int64_t epochMs = 0;
    QString orderType;
    QString payment;
    double roundOff = 0;
    double sgst = 0;
    double subtotal = 0;
    QString tableNumber;
    double total = 0;
    double zoneCharge = 0;
};
CsvBillRow csvBillRowOf(const Bill &bill);

// Two decimals, a "." and no grouping: 1234.5 gives "1234.50", -0.4 gives "-0.40".
QString csvAmount(double amount);
// Quoted when it holds a comma, a double quote or a line feed, inner quotes doubled.
QString csvField(const QString &value);

// The lines before the bills, the bill header last, values unquoted.
std::vector<QStringList> csvSummaryLines(const SalesReportInputs &inputs);
// The whole file's text: the lines, the bills sorted oldest first, fields quoted, CR LF after
// every line, the byte-order mark in front.
QString csvText(std::vector<QStringList> lines, std::vector<CsvBillRow> bills);

}  // namespace features::reports

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace e2e {

struct DayLedger;

// The checks after the day, computed here from the stored bills (their cloud form), never from
// the application's own totals. Each throws DriverError naming the bill and what is wrong.

// Every bill's subtotal is the sum of its lines; its tax is the rate on the taxable amount; its
// total is subtotal − discount + charges + tax + round-off, and (India) that sum rounded up to
// the rupee.
void checkBillArithmetic(const QList<QVariantMap> &bills, double taxPercent);
// The numbers of one series are unique and without gaps (a voided bill keeps its number).
void checkNumbering(const QStringList &numbers);
// Every bill the day's steps made is stored with the total that was printed, voided exactly when
// the day voided it, and nothing else is stored.
void checkLedger(const DayLedger &ledger, const QList<QVariantMap> &bills);
// The numbers the day's bills were printed with, in the order they were made.
QStringList billNumbers(const DayLedger &ledger);
// The sum of the stored bills that count (not cancelled).
double salesOf(const QList<QVariantMap> &bills);
// The day's sales as the till made them: every bill that was not voided.
double liveSales(const DayLedger &ledger);

}  // namespace e2e

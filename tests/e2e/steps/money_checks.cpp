/*
 * Checks a day's stored bills three ways: the sums within each bill, the numbering of each series,
 * and the match between what the steps recorded and what was stored. Each check throws a
 * DriverError at the first mismatch and returns quietly otherwise. Amounts are compared as whole
 * paise, so noise in the doubles does not fail a bill. billNumbers yields the list that
 * checkNumbering takes, while liveSales and salesOf add up the sales from the recorded and the
 * stored side.
 */
#include "steps/money_checks.h"

#include "driver/day_run.h"
#include "driver/wait.h"

#include <QRegularExpression>
#include <QMap>
#include <QSet>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace e2e {

namespace {

// Money is compared in whole paise (cents), as the receipts print it.
qint64 paise(double amount) {
    // Rounds rather than truncates: 19.99 * 100 comes out just below 1999 in a double, and a plain
    // cast would give 1998.
    return qint64(std::llround(amount * 100.0));
}

// A missing field reads as 0, so a bill without a discount or a delivery charge needs no special
// case.
double number(const QVariantMap &m, const char *key) {
    return m.value(QLatin1String(key)).toDouble();
}

double linesOf(const QVariantMap &bill) {
    double sum = 0;
    for (const QVariant &v : bill.value(QStringLiteral("items")).toList()) {
        const QVariantMap line = v.toMap();
        double addOns = 0;
        for (const QVariant &a : line.value(QStringLiteral("addOns")).toList()) addOns += number(a.toMap(), "price");
        // A line without parcelQty counts once; number() would give 0 and wipe it from the sum. A
        // price of 100 with a 20 add-on, quantity 2 in 3 parcels, gives 120 * 2 * 3 = 720.
        const double parcels = line.contains(QStringLiteral("parcelQty")) ? number(line, "parcelQty") : 1.0;
        sum += (number(line, "price") + addOns) * number(line, "quantity") * parcels;
    }
    return sum;
}

QString name(const QVariantMap &bill) {
    return bill.value(QStringLiteral("billNumber")).toString();
}

}  // namespace

void checkBillArithmetic(const QList<QVariantMap> &bills, double taxPercent) {
    for (const QVariantMap &bill : bills) {
        const double subtotal = number(bill, "subtotal");
        if (paise(subtotal) != paise(linesOf(bill)))
            throw DriverError(QStringLiteral("bill %1: subtotal %2 is not the sum of its lines %3")
                                  .arg(name(bill))
                                  .arg(subtotal)
                                  .arg(linesOf(bill)));
        // The discount comes off before tax; zone and delivery charges are added after it and so
        // carry none. With 210 at 5 % and no discount or charges, tax is 5.25 + 5.25 = 10.50, the
        // sum 220.50, roundOff 0.50 and the total 221.
        const double taxable = subtotal - number(bill, "discountAmount");
        const double tax = number(bill, "cgst") + number(bill, "sgst");
        // Each half is rounded on its own, so the whole may be a paisa off the rate.
        if (std::llabs(paise(tax) - paise(taxable * taxPercent / 100.0)) > 1)
            throw DriverError(QStringLiteral("bill %1: tax %2 is not %3 % of %4")
                                  .arg(name(bill))
                                  .arg(tax)
                                  .arg(taxPercent)
                                  .arg(taxable));
        const double beforeRounding = taxable + number(bill, "zoneCharge") + number(bill, "deliveryCharge") + tax;
        const double total = beforeRounding + number(bill, "roundOff");
        if (paise(number(bill, "total")) != paise(total))
            throw DriverError(
                QStringLiteral("bill %1: total %2 is not %3").arg(name(bill)).arg(number(bill, "total")).arg(total));
        // India's grand total goes up to the next whole rupee.
        const qint64 roundedUp = (paise(beforeRounding) + 99) / 100 * 100;
        // Adding 99 before the whole-number division rounds up: 22050 paise become 22149 / 100 =
        // 221 rupees, while an exact 22100 stays at 221.
        if (paise(number(bill, "total")) != roundedUp)
            throw DriverError(QStringLiteral("bill %1: total %2 is not %3 rounded up to the rupee (%4)")
                                  .arg(name(bill))
                                  .arg(number(bill, "total"))
                                  .arg(beforeRounding)
                                  .arg(double(roundedUp) / 100));
    }
}

void checkNumbering(const QStringList &numbers) {
    // A series is what comes before the running number ("ZRBW" of "ZRBW0012"): each counter and
    // device numbers its own.
    static const QRegularExpression running(QStringLiteral("^(.*?)(\\d+)$"));
    QMap<QString, QList<qint64>> series;
    QSet<QString> unique;
    for (const QString &n : numbers) {
        if (unique.contains(n)) throw DriverError(QStringLiteral("bill number %1 is used twice").arg(n));
        unique.insert(n);
        const auto match = running.match(n);
        if (!match.hasMatch()) throw DriverError(QStringLiteral("bill number %1 has no running number").arg(n));
        // The lazy prefix leaves all trailing digits to the number, so ZRBW0012 gives 12, not 2;
        // leading zeros drop out.
        series[match.captured(1)].append(match.captured(2).toLongLong());
    }
    for (auto it = series.begin(); it != series.end(); ++it) {
        QList<qint64> &seen = it.value();
        // The list may mix series and come in any order, so gaps only show after sorting. A series
        // may start at any number: 12, 13, 14 passes, 12, 14 fails.
        std::sort(seen.begin(), seen.end());
        for (int i = 1; i < seen.size(); ++i) {
            if (seen[i] != seen[i - 1] + 1)
                throw DriverError(QStringLiteral("the bill numbers of series \"%1\" jump from %2 to %3")
                                      .arg(it.key())
                                      .arg(seen[i - 1])
                                      .arg(seen[i]));
        }
    }
}

void checkLedger(const DayLedger &ledger, const QList<QVariantMap> &bills) {
    // Each matched bill is taken out of this copy, so one stored bill cannot answer for two
    // entries, and whatever is left at the end is a bill the day did not record.
    QList<QVariantMap> unmatched = bills;
    for (const DayLedger::Bill &made : ledger.bills) {
        // A bill is found by its printed number, or by its total when the step read no number.
        const auto stored = std::find_if(unmatched.begin(), unmatched.end(), [&](const QVariantMap &b) {
            return made.number.isEmpty() ? paise(number(b, "total")) == paise(made.total) : name(b) == made.number;
        });
        if (stored == unmatched.end())
            throw DriverError(QStringLiteral("the bill of \"%1\" (%2, total %3) is not stored")
                                  .arg(made.step, made.number)
                                  .arg(made.total));
        // This matters for bills found by number; those found by their total agree already.
        if (paise(number(*stored, "total")) != paise(made.total))
            throw DriverError(QStringLiteral("bill %1 of \"%2\" printed %3 but is stored with %4")
                                  .arg(made.number, made.step)
                                  .arg(made.total)
                                  .arg(number(*stored, "total")));
        if (stored->value(QStringLiteral("isCancelled")).toBool() != made.voided)
            throw DriverError(QStringLiteral("bill %1 of \"%2\" is stored %3")
                                  .arg(name(*stored), made.step,
                                       made.voided ? QStringLiteral("as not voided") : QStringLiteral("as voided")));
        unmatched.erase(stored);
    }
    if (!unmatched.isEmpty())
        throw DriverError(QStringLiteral("%1 bills are stored that the day did not make, first %2")
                              .arg(unmatched.size())
                              .arg(name(unmatched.first())));
}

// Bills recorded without a number come along as empty strings, which checkNumbering refuses.
QStringList billNumbers(const DayLedger &ledger) {
    QStringList numbers;
    for (const DayLedger::Bill &b : ledger.bills) numbers.append(b.number);
    return numbers;
}

// Voided bills are left out here just as salesOf leaves out cancelled ones, so the two sums can be
// compared.
double liveSales(const DayLedger &ledger) {
    double sum = 0;
    for (const DayLedger::Bill &b : ledger.bills)
        if (!b.voided) sum += b.total;
    return sum;
}

double salesOf(const QList<QVariantMap> &bills) {
    double sum = 0;
    for (const QVariantMap &b : bills)
        if (!b.value(QStringLiteral("isCancelled")).toBool()) sum += number(b, "total");
    return sum;
}

}  // namespace e2e

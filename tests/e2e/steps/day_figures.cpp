/*
 * Adds up cloud bills independently and reads money and times in the forms the screens and the
 * cloud use. Bills are first narrowed by date or by shift, then figuresOf feeds them one by one to
 * BillFigures::add. Amounts are summed as doubles, and paise turns them into whole numbers when
 * two have to be compared.
 */
#include "steps/day_figures.h"

#include "cloud/value/timestamp.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace e2e {

// Rounding absorbs binary noise: 0.1 + 0.2 and 0.3 both give 30. NaN gets the lowest qint64,
// because llround has no defined result for it.
qint64 paise(double amount) {
    return std::isnan(amount) ? std::numeric_limits<qint64>::min() : qint64(std::llround(amount * 100.0));
}

// The match begins at the text's first character, so a minus counts only there: "-₹1,209.00"
// captures "-" and "1,209.00" and gives -1209.
double shownMoney(const QString &text) {
    static const QRegularExpression amount(QStringLiteral("(-?)\\D*?(\\d[\\d,]*(?:\\.\\d+)?)"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch()) return std::numeric_limits<double>::quiet_NaN();
    const double value = m.captured(2).remove(QLatin1Char(',')).toDouble();
    return m.captured(1).isEmpty() ? value : -value;
}

bool showsAmount(const QString &text, double amount) {
    const double shown = shownMoney(text);
    if (std::isnan(shown)) return false;
    // "₹389.40" has two decimals and must equal 389.40 to the paisa; "₹389" has none and matches
    // 389.40, which rounds to 389.
    if (QRegularExpression(QStringLiteral("\\d\\.\\d\\d")).match(text).hasMatch()) return paise(shown) == paise(amount);
    return paise(shown) == paise(std::round(amount));
}

QDate billDate(const QVariantMap &bill) {
    const int offset = bill.value(QStringLiteral("tzOffsetMinutes")).toInt() * 60;
    const QString written = bill.value(QStringLiteral("dateTime")).toString();
    const QDateTime at = QDateTime::fromString(written, Qt::ISODateWithMs);
    // UTC text moves by the bill's own offset: 20:00Z with 330 minutes is 01:30 on the next day.
    // Text without a Z is already local, so its date stands.
    return written.endsWith(QLatin1Char('Z')) ? at.toUTC().addSecs(offset).date() : at.date();
}

QList<QVariantMap> billsOfToday(const CloudDocuments &bills) {
    QList<QVariantMap> today;
    for (const auto &doc : bills) {
        if (doc.first.startsWith(QLatin1String("e2e-earlier-"))) continue;
        // "Now" is shifted by the same bill's offset, so both dates are on one clock whatever the
        // zone of the test machine.
        const int offset = doc.second.value(QStringLiteral("tzOffsetMinutes")).toInt() * 60;
        if (billDate(doc.second) == QDateTime::currentDateTimeUtc().addSecs(offset).date()) today.append(doc.second);
    }
    return today;
}

QList<QVariantMap> billsOfTheOpenDay(const QList<QVariantMap> &bills, const CloudDocuments &dayCloses) {
    QSet<QString> closed;
    for (const auto &doc : dayCloses)
        for (const QVariant &shift : doc.second.value(QStringLiteral("shiftIds")).toList()) closed.insert(shift.toString());
    QList<QVariantMap> open;
    for (const QVariantMap &bill : bills)
        if (!closed.contains(bill.value(QStringLiteral("sessionId")).toString())) open.append(bill);
    return open;
}

QDateTime timeOf(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<cloud::Timestamp>())
        return QDateTime::fromMSecsSinceEpoch(value.value<cloud::Timestamp>().toMillis());
    // Text is tested before canConvert, since a QString converts to QDateTime too and would not
    // reach this format.
    if (value.typeId() == QMetaType::QString) return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (value.canConvert<QDateTime>()) return value.toDateTime();
    return {};
}

void BillFigures::add(const QVariantMap &bill) {
    const double total = bill.value(QStringLiteral("total")).toDouble();
    QString counterId = bill.value(QStringLiteral("counterId")).toString();
    if (counterId.isEmpty()) counterId = QStringLiteral("1");
    Counter &counter = byCounter[counterId];
    // A voided bill touches only its counter's voided figures; the return keeps it out of sales,
    // tax, numbers and payments.
    if (bill.value(QStringLiteral("isCancelled")).toBool()) {
        ++counter.voided;
        counter.voidedTotal += total;
        return;
    }
    ++bills;
    sales += total;
    tax += bill.value(QStringLiteral("cgst")).toDouble() + bill.value(QStringLiteral("sgst")).toDouble();
    numbers.insert(bill.value(QStringLiteral("billNumber")).toString());
    const QString method = bill.value(QStringLiteral("paymentMethod")).toString();
    Part &paid = byMethod[method];
    ++paid.bills;
    paid.sales += total;
    Part &type = byOrderType[bill.value(QStringLiteral("orderType")).toString().toLower()];
    ++type.bills;
    type.sales += total;
    ++counter.bills;
    counter.sales += total;
    // A split bill of 300 with 100 in splitCash and 200 in splitCard adds 100 to cash and 200 to
    // card, while its whole 300 goes under "Split" in byMethod.
    const bool split = method == QLatin1String("Split");
    counter.cash += method == QLatin1String("Cash") ? total : split ? bill.value(QStringLiteral("splitCash")).toDouble() : 0;
    counter.card += method == QLatin1String("Card") ? total : split ? bill.value(QStringLiteral("splitCard")).toDouble() : 0;
    counter.upi += method == QLatin1String("UPI") ? total : 0;
}

BillFigures figuresOf(const QList<QVariantMap> &bills) {
    BillFigures f;
    for (const QVariantMap &bill : bills) f.add(bill);
    return f;
}

}  // namespace e2e

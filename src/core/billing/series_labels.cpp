/*
 * Reads the series marker off a stored bill number by stripping the prefix and trying plain
 * digits, then "W", then "C" with a digit, and builds counter names from the normalised id.
 */
#include "core/billing/series_labels.h"

#include "core/billing/counter_series.h"

QString markerOfBillNumber(const QString &billNumber, const QString &billPrefix) {
    const QString unknown = QStringLiteral("?");
    const QString number = billNumber.trimmed();
    if (number.isEmpty() || !number.startsWith(billPrefix)) return unknown;
    const QStringView rest = QStringView(number).mid(billPrefix.size());
    if (rest.isEmpty()) return unknown;
    if (parseSeriesNumber(rest)) return QString();
    if (rest.size() > 1 && rest[0] == QLatin1Char('W') && parseSeriesNumber(rest.mid(1))) return QStringLiteral("W");
    // One digit names the counter and the rest must parse: after the prefix, "C20042" gives "C2"
    // with 0042 left as the number.
    if (rest.size() > 2 && rest[0] == QLatin1Char('C') && rest[1] >= QLatin1Char('1') && rest[1] <= QLatin1Char('9') &&
        parseSeriesNumber(rest.mid(2))) {
        // `rest` only views the local `number`, so the marker is copied out.
        return rest.left(2).toString();
    }
    return unknown;
}

QString counterLabel(const QString &counterId) {
    return QStringLiteral("Counter ") + CounterSeries::normaliseCounterId(counterId);
}

QString counterTagOf(const QString &counterId) {
    const QString id = CounterSeries::normaliseCounterId(counterId);
    return id == QLatin1String("1") ? QString() : id;
}

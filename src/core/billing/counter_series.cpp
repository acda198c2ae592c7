/*
 * Picks the bill-number series a device bills into, carries that series' last number in and out of
 * a settings record, and parses a running number from text. An id is normalised before a series is
 * built from it, so markers and field names end in one plain digit. The settings decide whether
 * the device's cached counter id counts at all. The primary series has a settings field of its
 * own, while the others share one number stored with its owner's id.
 */
#include "core/billing/counter_series.h"

#include "core/device/counter_identity.h"

QString CounterSeries::normaliseCounterId(const QString &id) {
    const QString trimmed = id.trimmed();
    if (trimmed.size() == 1 && trimmed[0] >= QLatin1Char('1') && trimmed[0] <= QLatin1Char('9')) return trimmed;
    return QStringLiteral("1");
}

CounterSeries CounterSeries::forCounter(const QString &id, bool countersEnabled) {
    const QString n = normaliseCounterId(id);
    // Counter 1 stays on the primary series even with counters on, so "C1" is never a marker: "3"
    // gives "C3", while "1", "12" or a blank give "W".
    if (countersEnabled && n != QLatin1String("1")) {
        return CounterSeries{n, QStringLiteral("C") + n, QStringLiteral("lastBillNumberC") + n, false};
    }
    return CounterSeries{QStringLiteral("1"), QStringLiteral("W"), QStringLiteral("lastBillNumberWin"), true};
}

bool CounterSeries::isEnabled(const RestaurantSettings &settings) {
    return settings.billingCounters >= 2;
}

CounterSeries CounterSeries::active(const RestaurantSettings &settings) {
    if (!isEnabled(settings)) return forCounter(QStringLiteral("1"), false);
    return forCounter(CounterIdentity::cachedCounterId(), true);
}

int64_t CounterSeries::readCounter(const RestaurantSettings &settings) const {
    if (isPrimary) return settings.lastBillNumberWin;
    return settings.lastBillNumberCounterId == counterId ? settings.lastBillNumberCounter : 0;
}

void CounterSeries::writeCounter(RestaurantSettings &settings, int64_t value) const {
    if (isPrimary) {
        settings.lastBillNumberWin = value;
        return;
    }
    // Number and owner change together: writing 40 for counter 3 replaces what counter 2 had
    // stored, and counter 2 then reads 0.
    settings.lastBillNumberCounter = value;
    settings.lastBillNumberCounterId = counterId;
}

QString CounterSeries::prefixFor(const QString &billPrefix) const {
    return billPrefix + marker;
}

std::optional<int64_t> parseSeriesNumber(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    // Accumulate toward the negative side, which holds one more value than the positive.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. At -922337203685477580 a
        // further 8 just reaches INT64_MIN and passes; for 9 the bound is -922337203685477579, so
        // it is refused.
        if (value < (INT64_MIN + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // 9223372036854775808 fits only with a minus sign; negating INT64_MIN would overflow.
        if (value == INT64_MIN) return std::nullopt;
        value = -value;
    }
    return value;
}

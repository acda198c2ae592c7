#pragma once

#include "models/restaurant_settings.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// One bill-number series: the primary series "W" (counter 1, or every device while the
// restaurant runs fewer than two billing counters) or "C<n>" for counter n from 2 to 9.
struct CounterSeries {
    QString counterId;     // "1".."9"
    QString marker;        // "W" or "C<n>"
    QString counterField;  // "lastBillNumberWin" or "lastBillNumberC<n>"
    bool isPrimary = true;

    // The id trimmed when that is one character "1".."9"; anything else is "1".
    static QString normaliseCounterId(const QString &id);
    static CounterSeries forCounter(const QString &id, bool countersEnabled);
    // Two or more billing counters.
    static bool isEnabled(const RestaurantSettings &settings);
    // The series this device bills into: its counter's when counters are on (primary while
    // the device is unassigned), else the primary.
    static CounterSeries active(const RestaurantSettings &settings);

    // The series' last number as the settings record holds it (0 when the record's one
    // non-primary pair belongs to another counter).
    int64_t readCounter(const RestaurantSettings &settings) const;
    // Sets it in memory only.
    void writeCounter(RestaurantSettings &settings, int64_t value) const;
    // billPrefix + marker: what every number of the series begins with.
    QString prefixFor(const QString &billPrefix) const;

    bool operator==(const CounterSeries &) const = default;
};

// The running number of a bill number's rest: an optional sign and decimal digits that fit
// 64 bits; none for anything else (blanks included).
std::optional<int64_t> parseSeriesNumber(QStringView text);

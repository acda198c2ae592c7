#pragma once

#include "core/utils/date_time.h"
#include "models/keyed_amounts.h"
#include "models/map_read.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// Looser readers for the record kinds whose documents take a stored value's text form,
// truncate fractional counts, and treat an unreadable date as missing.

// A number as its stored text: whole reals keep ".0" ("15.0"), others their shortest form ("2.5").
QString numberText(double value);

// The text form of any stored value: a text itself, a number its decimal text, a flag
// "true"/"false", a cloud timestamp "Timestamp(seconds=…, nanoseconds=…)" (never a date text).
QString textForm(const QVariant &value);

namespace loose {

// A number as a whole number, a fractional one truncated toward zero; none for anything else
// (other kinds, infinities, values beyond 64 bits).
std::optional<int64_t> truncated(const QVariant &value);

// The stored value's text form; `fallback` when missing or null.
QString text(const MapReader &r, const QString &key, const QString &fallback = QString());
// Any number, a fractional one truncated toward zero; a non-number fails the read.
std::optional<int64_t> optionalInteger(const MapReader &r, const QString &key);
int64_t integer(const MapReader &r, const QString &key, int64_t fallback = 0);
// The text form parsed as an ISO date or date-time; none when missing or unparsable.
std::optional<DateTime> isoDate(const MapReader &r, const QString &key);
// A text or nothing (another kind fails the read), parsed as an ISO date or date-time; none
// when missing or unparsable.
std::optional<DateTime> isoTextDate(const MapReader &r, const QString &key);
// Date reader of the stock and payroll documents: ISO text, integer epoch milliseconds,
// a date-time value or a cloud timestamp; none for anything else.
std::optional<DateTime> anyDate(const MapReader &r, const QString &key);

// Amounts by key from a stored map: number values taken as doubles, nulls skipped, any other
// value fails the read; a stored value that is not a map gives no entries.
KeyedAmounts<double> amountsByKey(const MapReader &r, const QString &key);

}  // namespace loose

#pragma once

#include <QString>

// Reading a stored bill number back into its series, and the names of counters.

// The series marker a bill number carries after `billPrefix`: "" for plain digits (a number of
// no series), "W", "C1".."C9", or "?" when the number is empty, has another prefix or does not
// parse. The number is trimmed first.
QString markerOfBillNumber(const QString &billNumber, const QString &billPrefix);

// "Counter <n>" with the normalised id.
QString counterLabel(const QString &counterId);
// The tag of a counter's shift lists and Z reports: empty for counter 1, else its id.
QString counterTagOf(const QString &counterId);

#pragma once

#include "steps/owner_cloud.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace e2e {

// What a set of the cloud's bills adds up to, summed here on their own (never from the
// application's totals): the live ones' sales, tax and payments, by counter and by order type,
// and the voided ones apart.
struct BillFigures {
    struct Part {
        int bills = 0;
        double sales = 0;
    };
    struct Counter {
        int bills = 0;
        double sales = 0, cash = 0, card = 0, upi = 0;
        int voided = 0;
        double voidedTotal = 0;
    };
    int bills = 0;
    double sales = 0;
    double tax = 0;
    QSet<QString> numbers;            // the live bills' numbers
    QMap<QString, Part> byMethod;     // "Cash", "Card", "UPI", a partner's settlement method, ...
    QMap<QString, Part> byOrderType;  // "dining", "parcel", "delivery", ... (lower case)
    QMap<QString, Counter> byCounter;  // "1", "2"

    void add(const QVariantMap &bill);
};

// The bills of the day, as the till's wall clock dates them, skipping the history planted in the
// till's box.
QList<QVariantMap> billsOfToday(const CloudDocuments &bills);
QDate billDate(const QVariantMap &bill);
// The bills of the business day: those of shifts no day close has taken in yet (the dashboard's
// "Today" starts at the last day close, not at midnight).
QList<QVariantMap> billsOfTheOpenDay(const QList<QVariantMap> &bills, const CloudDocuments &dayCloses);
// A stored time: a cloud timestamp, a date-time, or ISO-8601 text of the local time; invalid
// without one.
QDateTime timeOf(const QVariant &value);
BillFigures figuresOf(const QList<QVariantMap> &bills);

// Whole paise, for comparing amounts exactly.
qint64 paise(double amount);
// The first amount in a shown text ("₹1,209.00", "Rs. 389", "-₹10"), grouping dropped; NaN
// without one.
double shownMoney(const QString &text);
// Whether a screen's money text shows `amount`: to the paisa when it shows paise, else (India's
// screens show whole rupees) as that amount rounded to the rupee.
bool showsAmount(const QString &text, double amount);

}  // namespace e2e

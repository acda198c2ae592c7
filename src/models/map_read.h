#pragma once

#include "core/utils/date_time.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// Reading records from their cloud map form: a missing key (or null) gives the default,
// any number is accepted for an amount, and a value of another kind fails the read of
// that one document with an error naming the key.
class MapReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MapReader {
public:
    // `what` names the document in errors ("bill 1234", "waiter_orders/WO-1").
    MapReader(const QVariantMap &map, QString what);

    bool has(const QString &key) const;              // present and not null
    const QVariant *find(const QString &key) const;  // nullptr when missing or null

    QString text(const QString &key, const QString &fallback = QString()) const;
    std::optional<QString> optionalText(const QString &key) const;
    // Any number, whole or fractional.
    double amount(const QString &key, double fallback = 0) const;
    std::optional<double> optionalAmount(const QString &key) const;
    // A whole number; a fractional number fails, a whole-valued double is accepted.
    int64_t integer(const QString &key, int64_t fallback = 0) const;
    std::optional<int64_t> optionalInteger(const QString &key) const;
    // Any number, cut to a whole number toward zero (3.7 gives 3, -2.5 gives -2).
    int64_t truncated(const QString &key, int64_t fallback = 0) const;
    std::optional<int64_t> optionalTruncated(const QString &key) const;
    bool flag(const QString &key, bool fallback = false) const;
    // True only for the bool true; any other value, of any kind, reads false and never fails.
    bool isTrue(const QString &key) const;
    QVariantList list(const QString &key) const;
    QStringList textList(const QString &key) const;
    QVariantMap map(const QString &key) const;
    // ISO text of a local date-time; text that does not parse fails the read.
    std::optional<DateTime> isoDateTime(const QString &key) const;
    // A cloud timestamp, a date-time value or whole epoch milliseconds; anything else (texts and
    // fractional numbers included) counts as missing.
    std::optional<DateTime> timestamp(const QString &key) const;

    [[noreturn]] void fail(const QString &key, const char *expected) const;

private:
    const QVariantMap &map_;
    QString what_;
};

// True for the integer and floating kinds a cloud map may hold.
bool isNumber(const QVariant &v);
bool isWholeNumber(const QVariant &v);

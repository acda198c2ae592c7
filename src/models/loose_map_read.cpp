/*
 * Reads stored values leniently: a value of nearly any kind can become text, fractions are cut to
 * whole numbers and dates are accepted in several forms. The readers look a key up through
 * MapReader and pass the value to textForm or truncated. A missing key gives a fallback or
 * nothing, whereas a wrong kind fails the read only in some of them, so the choice of reader
 * decides how strict a field is.
 */
#include "models/loose_map_read.h"

#include "cloud/value/timestamp.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

QString numberText(double value) {
    // Whole values below 1e21 are written out in full, so 1500000 gives "1500000.0" and not an
    // exponent form.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString textForm(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("null");
    if (v.metaType() == QMetaType::fromType<cloud::Timestamp>()) {
        const auto t = v.value<cloud::Timestamp>();
        return QStringLiteral("Timestamp(seconds=%1, nanoseconds=%2)").arg(t.seconds).arg(t.nanoseconds);
    }
    if (v.metaType() == QMetaType::fromType<DateTime>()) return v.value<DateTime>().toIso8601String();
    // Tested before the general number case, so an integer 15 gives "15" while a real 15 gives
    // "15.0".
    if (isWholeNumber(v)) return QString::number(v.toLongLong());
    if (isNumber(v)) return numberText(v.toDouble());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
        QStringList parts;
        // Elements go through textForm again, so nested lists and nulls work: 1, 2.5 and null give
        // "[1, 2.5, null]".
        for (const QVariant &e : v.toList()) parts << textForm(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        // The copy is needed because toMap returns a new map each time, and begin and end must
        // come from the same one. Entries come out sorted by key.
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) parts << it.key() + QStringLiteral(": ") + textForm(*it);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return v.toString();
}

namespace loose {

QString text(const MapReader &r, const QString &key, const QString &fallback) {
    const QVariant *v = r.find(key);
    return v ? textForm(*v) : fallback;
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
std::optional<int64_t> truncated(const QVariant &v) {
    // Integers skip the detour through double, which would lose digits above 2^53.
    if (isWholeNumber(v)) return v.toLongLong();
    if (!isNumber(v)) return std::nullopt;
    const double d = std::trunc(v.toDouble());
    // The limit lies just under 2^63, about 9.22e18; converting a larger double to int64_t is
    // undefined behaviour. NaN is turned away here too.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(d);
}

std::optional<int64_t> optionalInteger(const MapReader &r, const QString &key) {
    const QVariant *v = r.find(key);
    if (!v) return std::nullopt;
    const auto whole = truncated(*v);
    if (!whole) r.fail(key, "a number");
    return whole;
}

// The fallback covers a missing value only; a stored text still fails the read.
int64_t integer(const MapReader &r, const QString &key, int64_t fallback) {
    return optionalInteger(r, key).value_or(fallback);
}

// Goes through the text form, so a cloud timestamp does not parse and reads as none; anyDate
// handles those.
std::optional<DateTime> isoDate(const MapReader &r, const QString &key) {
    const QVariant *v = r.find(key);
    if (!v) return std::nullopt;
    return DateTime::tryParse(textForm(*v));
}

std::optional<DateTime> isoTextDate(const MapReader &r, const QString &key) {
    const auto text = r.optionalText(key);
    return text ? DateTime::tryParse(*text) : std::nullopt;
}

std::optional<DateTime> anyDate(const MapReader &r, const QString &key) {
    const QVariant *v = r.find(key);
    if (!v) return std::nullopt;
    if (v->typeId() == QMetaType::QString) return DateTime::tryParse(v->toString());
    // A real number does not match here and ends as none, even if it holds milliseconds.
    if (isWholeNumber(*v)) return DateTime::fromMillisecondsSinceEpoch(v->toLongLong());
    if (v->metaType() == QMetaType::fromType<DateTime>()) return v->value<DateTime>();
    if (v->metaType() == QMetaType::fromType<cloud::Timestamp>()) return v->value<cloud::Timestamp>().toDateTime();
    return std::nullopt;
}

KeyedAmounts<double> amountsByKey(const MapReader &r, const QString &key) {
    KeyedAmounts<double> out;
    const QVariant *v = r.find(key);
    if (!v || v->typeId() != QMetaType::QVariantMap) return out;
    const QVariantMap map = v->toMap();
    const MapReader inner(map, key);
    // Entries follow the map's sorted keys, and a null leaves no entry instead of a 0.
    for (auto it = map.begin(); it != map.end(); ++it)
        if (auto amount = inner.optionalAmount(it.key())) out.add(it.key(), *amount);
    return out;
}

}  // namespace loose

/*
 * Checks and converts the values of a cloud map, so that record code gets typed values or an
 * error. Lookups go through find, which folds a missing key and a null into one nullptr; the
 * optional readers turn that into none, and their plain partners swap in the fallback. A value of
 * the wrong kind ends in fail, which throws MapReadError, except in isTrue and timestamp, which
 * answer false and none instead. The reader holds only a reference to the map and the document's
 * name for errors.
 */
#include "models/map_read.h"

#include "cloud/value/timestamp.h"
#include "cloud/value/value.h"

#include <cmath>

// The cloud's own value kinds decide what counts as a number, so records and the store agree.
bool isWholeNumber(const QVariant &v) { return cloud::kindOf(v) == cloud::ValueKind::Integer; }

bool isNumber(const QVariant &v) {
    const cloud::ValueKind kind = cloud::kindOf(v);
    return kind == cloud::ValueKind::Integer || kind == cloud::ValueKind::Double;
}

// The map is held by reference, not copied, so it must outlive the reader.
MapReader::MapReader(const QVariantMap &map, QString what) : map_(map), what_(std::move(what)) {}

const QVariant *MapReader::find(const QString &key) const {
    auto it = map_.constFind(key);
    if (it == map_.constEnd() || it->isNull() || !it->isValid()) return nullptr;
    // The pointer leads into the map itself and is good only while the map lives unchanged.
    return &*it;
}

bool MapReader::has(const QString &key) const {
    return find(key) != nullptr;
}

void MapReader::fail(const QString &key, const char *expected) const {
    const QVariant *v = find(key);
    const QString found = v ? QString::fromLatin1(v->typeName()) : QStringLiteral("nothing");
    // The four-argument arg fills all places in one pass, so a "%1" inside a key is not replaced
    // again.
    throw MapReadError(QStringLiteral("%1: key \"%2\" should be %3, found %4")
                           .arg(what_, key, QString::fromLatin1(expected), found)
                           .toStdString());
}

QString MapReader::text(const QString &key, const QString &fallback) const {
    auto v = optionalText(key);
    return v ? *v : fallback;
}

std::optional<QString> MapReader::optionalText(const QString &key) const {
    const QVariant *v = find(key);
    if (!v) return std::nullopt;
    if (v->typeId() != QMetaType::QString) fail(key, "text");
    return v->toString();
}

double MapReader::amount(const QString &key, double fallback) const {
    auto v = optionalAmount(key);
    return v ? *v : fallback;
}

std::optional<double> MapReader::optionalAmount(const QString &key) const {
    const QVariant *v = find(key);
    if (!v) return std::nullopt;
    if (!isNumber(*v)) fail(key, "a number");
    // NaN and the infinities pass every comparison wrong: no bill, ticket or total may hold one.
    if (!std::isfinite(v->toDouble())) fail(key, "a finite number");
    return v->toDouble();
}

int64_t MapReader::integer(const QString &key, int64_t fallback) const {
    auto v = optionalInteger(key);
    return v ? *v : fallback;
}

std::optional<int64_t> MapReader::optionalInteger(const QString &key) const {
    const QVariant *v = find(key);
    if (!v) return std::nullopt;
    if (isWholeNumber(*v)) return v->toLongLong();
    if (v->typeId() == QMetaType::Double) {
        const double d = v->toDouble();
        // 9.0e15 lies below 2^53 (9007199254740992), so a whole double that passes is exact: 3.0
        // gives 3, while 3.5, NaN and 1e16 go on to fail.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15) return static_cast<int64_t>(d);
    }
    fail(key, "a whole number");
}

int64_t MapReader::truncated(const QString &key, int64_t fallback) const {
    auto v = optionalTruncated(key);
    return v ? *v : fallback;
}

std::optional<int64_t> MapReader::optionalTruncated(const QString &key) const {
    const QVariant *v = find(key);
    if (!v) return std::nullopt;
    if (isWholeNumber(*v)) return v->toLongLong();
    if (!isNumber(*v)) fail(key, "a number");
    const double d = std::trunc(v->toDouble());
    // Casting a double outside the int64_t range is undefined, and 9.2e18 stays just under 2^63.
    // NaN survives trunc and is caught by isfinite.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) fail(key, "a number in range");
    return static_cast<int64_t>(d);
}

bool MapReader::flag(const QString &key, bool fallback) const {
    const QVariant *v = find(key);
    if (!v) return fallback;
    if (v->typeId() != QMetaType::Bool) fail(key, "a flag");
    return v->toBool();
}

bool MapReader::isTrue(const QString &key) const {
    const QVariant *v = find(key);
    return v && v->typeId() == QMetaType::Bool && v->toBool();
}

QVariantList MapReader::list(const QString &key) const {
    const QVariant *v = find(key);
    if (!v) return {};
    if (v->typeId() != QMetaType::QVariantList && v->typeId() != QMetaType::QStringList) fail(key, "a list");
    return v->toList();
}

QStringList MapReader::textList(const QString &key) const {
    QStringList out;
    for (const QVariant &e : list(key)) {
        // One element that is not a text, a null included, fails the whole list.
        if (e.typeId() != QMetaType::QString) fail(key, "a list of texts");
        out << e.toString();
    }
    return out;
}

QVariantMap MapReader::map(const QString &key) const {
    const QVariant *v = find(key);
    if (!v) return {};
    if (v->typeId() != QMetaType::QVariantMap) fail(key, "a map");
    return v->toMap();
}

std::optional<DateTime> MapReader::isoDateTime(const QString &key) const {
    auto t = optionalText(key);
    if (!t) return std::nullopt;
    auto d = DateTime::tryParse(*t);
    if (!d) fail(key, "an ISO date-time");
    return d;
}

std::optional<DateTime> MapReader::timestamp(const QString &key) const {
    const QVariant *v = find(key);
    if (!v) return std::nullopt;
    // The exact type is compared as well, since canConvert alone would also accept a type that
    // merely converts to Timestamp.
    if (v->canConvert<cloud::Timestamp>() && v->metaType() == QMetaType::fromType<cloud::Timestamp>())
        return v->value<cloud::Timestamp>().toDateTime();
    if (v->metaType() == QMetaType::fromType<DateTime>()) return v->value<DateTime>();
    if (isWholeNumber(*v)) return DateTime::fromMillisecondsSinceEpoch(v->toLongLong());
    // A whole count of milliseconds that came back as a double still counts; a fraction does not.
    if (v->typeId() == QMetaType::Double) {
        const double d = v->toDouble();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(d));
    }
    // Other kinds end as none, so a caller cannot tell an unusable time from a missing one.
    return std::nullopt;
}

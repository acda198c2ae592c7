#pragma once

#include "cloud/value/timestamp.h"
#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <optional>

// Value forms of the cloud map writers: a stored null is a null of nullptr type (unlike a
// missing key), whole numbers are qlonglong, dates are their ISO text.
namespace mapval {

inline QVariant null() { return QVariant::fromValue(nullptr); }
inline QVariant whole(int64_t v) { return QVariant::fromValue(static_cast<qlonglong>(v)); }
inline QVariant iso(const DateTime &d) { return d.toIso8601String(); }
inline QVariantList texts(const QStringList &list) {
    QVariantList out;
    out.reserve(list.size());
    for (const QString &s : list) out << s;
    return out;
}

// Records that keep their times as cloud timestamps (shifts, day closes, money accounts).
inline QVariant timestamp(const DateTime &d) { return QVariant::fromValue(cloud::Timestamp::fromDateTime(d)); }
inline QVariant timestampOrNull(const std::optional<DateTime> &d) { return d ? timestamp(*d) : null(); }

inline QVariant orNull(const std::optional<QString> &v) { return v ? QVariant(*v) : null(); }
inline QVariant orNull(const std::optional<double> &v) { return v ? QVariant(*v) : null(); }
inline QVariant orNull(const std::optional<int64_t> &v) { return v ? whole(*v) : null(); }
inline QVariant orNull(const std::optional<DateTime> &v) { return v ? iso(*v) : null(); }

}  // namespace mapval

/*
 * Translates between address texts and typed route parameters. Reading goes from parse() through
 * param() to the functions for single routes, which replace absent or unreadable values with
 * defaults instead of failing. Writing percent-encodes, so that what is written can be parsed
 * again.
 */
#include "core/router/location.h"

#include "core/utils/number_format.h"

#include <QUrl>

// Only the first "?" separates path and query. An address that starts with it, such as "?table=4",
// gets the path "/".
Location Location::parse(const QString &address) {
    Location location;
    const qsizetype q = address.indexOf(QLatin1Char('?'));
    location.path = q < 0 ? address : address.left(q);
    if (q >= 0) location.query = QUrlQuery(address.mid(q + 1));
    if (location.path.isEmpty()) location.path = QStringLiteral("/");
    return location;
}

QString Location::text() const {
    const QString q = query.toString(QUrl::FullyEncoded);
    return q.isEmpty() ? path : path + QLatin1Char('?') + q;
}

// A parameter that is present but empty gives an empty text, not none, so a caller's default does
// not apply to it.
std::optional<QString> Location::param(const QString &name) const {
    if (!query.hasQueryItem(name)) return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

namespace {

// "4.5", "12a" and numbers beyond 64 bits give the fallback; a negative number is accepted.
int64_t wholeNumber(const std::optional<QString> &text, int64_t fallback) {
    if (!text) return fallback;
    bool ok = false;
    const qlonglong n = text->toLongLong(&ok);
    return ok ? n : fallback;
}

}  // namespace

OrderParams orderParams(const Location &location) {
    return OrderParams{wholeNumber(location.param(QStringLiteral("table")), 1),
                       wholeNumber(location.param(QStringLiteral("seat")), 1)};
}

OrderSuccessParams orderSuccessParams(const Location &location) {
    OrderSuccessParams p;
    p.table = wholeNumber(location.param(QStringLiteral("table")), 1);
    p.seat = wholeNumber(location.param(QStringLiteral("seat")), 1);
    p.id = location.param(QStringLiteral("id")).value_or(QStringLiteral("0000"));
    p.count = wholeNumber(location.param(QStringLiteral("count")), 0);
    if (auto total = location.param(QStringLiteral("total"))) {
        bool ok = false;
        const double t = total->toDouble(&ok);
        p.total = ok ? t : 0;
    }
    return p;
}

// The id is percent-encoded because a raw "&" or "#" in it would cut the query short.
QString orderSuccessAddress(const OrderSuccessParams &params) {
    // One pass of the placeholders: an id's percent escapes ("W%2F7") are not placeholders.
    return QStringLiteral("/waiter/order/success?table=%1&seat=%2&id=%3&count=%4&total=%5")
        .arg(QString::number(params.table), QString::number(params.seat),
             QString::fromUtf8(QUrl::toPercentEncoding(params.id)), QString::number(params.count),
             fmt::upToDecimals(params.total, 2, fmt::Grouping::None));
}

QString otpPhone(const Location &location) {
    return location.param(QStringLiteral("phone")).value_or(QString());
}

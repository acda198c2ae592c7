/*
 * Turns the text of a scanned link into its restaurant, business and target, or none when the
 * scheme, host or path does not fit.
 */
#include "tools/customer_site/printed_link.h"

#include <QUrl>
#include <QUrlQuery>

namespace customer_site {

std::optional<PrintedLink> readPrintedLink(const QString &text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.host().isEmpty())
        return std::nullopt;
    // Empty parts are skipped, so a trailing slash does no harm: "/o/u1/t/12/" gives "o", "u1",
    // "t", "12".
    const QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0] != QLatin1String("o") || parts[1].isEmpty()) return std::nullopt;
    PrintedLink link;
    link.host = url.host();
    link.restaurantKey = parts[1];
    // Without "b" this is empty, which stands for the main business.
    link.businessId = QUrlQuery(url).queryItemValue(QStringLiteral("b"), QUrl::FullyDecoded).trimmed();
    const QString &kind = parts[2];
    // The exact count refuses links with extra parts, such as "/o/u1/t/12/x".
    if (kind == QLatin1String("t") && parts.size() == 4) {
        bool ok = false;
        link.tableNumber = parts[3].toLongLong(&ok);
        // Zero is refused too, since an order takes table 0 as no table.
        if (!ok || link.tableNumber < 1) return std::nullopt;
        link.kind = PrintedLink::Kind::table;
    } else if (kind == QLatin1String("j") && parts.size() == 4 && !parts[3].isEmpty()) {
        link.kind = PrintedLink::Kind::join;
        link.billId = parts[3];
    } else if (kind == QLatin1String("delivery") && parts.size() == 3) {
        link.kind = PrintedLink::Kind::delivery;
    } else if (kind == QLatin1String("parcel") && parts.size() == 3) {
        link.kind = PrintedLink::Kind::parcel;
    } else {
        return std::nullopt;
    }
    return link;
}

}  // namespace customer_site

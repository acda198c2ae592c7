#pragma once

// What a customer scans: the links the restaurant prints (table stickers, the parcel and
// delivery codes, the loyalty join link on a bill), "https://<ordering host>/o/<restaurant key>
// /t/<table>|/j/<bill id>|/delivery|/parcel[?b=<business id>]". The site takes one as it is.

#include <QString>

#include <cstdint>
#include <optional>

namespace customer_site {

struct PrintedLink {
    enum class Kind { table, join, delivery, parcel };
    Kind kind = Kind::delivery;
    QString host;
    QString restaurantKey;  // the owner's uid
    QString businessId;     // empty: the main business
    int64_t tableNumber = 0;
    QString billId;
};

// None when the text is not such a link (another path, a bad table number, a missing key).
std::optional<PrintedLink> readPrintedLink(const QString &url);

}  // namespace customer_site

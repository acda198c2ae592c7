#pragma once

#include <QString>
#include <QVariantMap>

#include <map>
#include <vector>

namespace features::help {

// One screen's demo video: where to download it and the player's title.
struct DemoVideo {
    QString url;
    QString title;
    bool operator==(const DemoVideo &) const = default;
};

// Screen key -> video, the same for every restaurant.
using DemoVideoMap = std::map<QString, DemoVideo>;

// The screen keys the help buttons use, with the maker's label for each, in the founder page's order.
struct DemoScreenKey {
    QString key;
    QString label;
};
const std::vector<DemoScreenKey> &demoScreenKeys();

// The entry of `key` when it has a video (a non-empty url).
const DemoVideo *videoOf(const DemoVideoMap &map, const QString &key);
// The player's title: the entry's own, or "How to use".
QString sheetTitle(const DemoVideo &video);

// The cache's JSON object text, and back. Decoding takes the object whole or throws: a text
// that is not JSON, a value that is not an object, or a key whose value is neither an object
// nor null. Null reads as the empty map; a missing or null "url"/"title" as the empty text.
QString demoVideosJson(const DemoVideoMap &map);
DemoVideoMap decodeDemoVideos(const QString &json);
// The cloud document's fields by the same rules (a field of another kind throws).
DemoVideoMap demoVideosFromDocument(const QVariantMap &fields);

}  // namespace features::help

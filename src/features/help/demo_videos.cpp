/*
 * Converts the demo video map between its forms: cloud fields, cached JSON text and the typed map.
 * Both decoders end in the same field reader, so the cache and the cloud follow the same rules,
 * and one bad entry rejects the whole map by throwing. The small lookups give a screen's video and
 * title, and treat an entry with an empty url as no video.
 */
#include "features/help/demo_videos.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace features::help {

namespace {

QString textOf(const QVariant &value, const char *what) {
    // A missing key gives an invalid QVariant, so missing and null both read as the empty text.
    // Another type, such as a number, throws instead of being converted.
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(std::string("a demo video's ") + what + " is not a text");
    return value.toString();
}

DemoVideoMap fromFields(const QVariantMap &fields) {
    DemoVideoMap map;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QVariant &value = it.value();
        if (value.isNull() || !value.isValid()) {
            // A null entry keeps its key with an empty url. {"menu": null} therefore gives a map
            // of one entry, for which videoOf returns null.
            map[it.key()] = {};
            continue;
        }
        if (value.typeId() != QMetaType::QVariantMap)
            throw std::runtime_error("a demo video entry is not a map: " + it.key().toStdString());
        const QVariantMap entry = value.toMap();
        map[it.key()] = DemoVideo{textOf(entry.value(QStringLiteral("url")), "url"),
                                  textOf(entry.value(QStringLiteral("title")), "title")};
    }
    return map;
}

}  // namespace

const std::vector<DemoScreenKey> &demoScreenKeys() {
    // Built once, on the first call. The founder page makes its cards in this order.
    static const std::vector<DemoScreenKey> keys = {
        {QStringLiteral("menu"), QStringLiteral("Menu")},
        {QStringLiteral("cashier"), QStringLiteral("Cashier / Billing")},
        {QStringLiteral("reports"), QStringLiteral("Reports")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard")},
        {QStringLiteral("tables"), QStringLiteral("Manage Tables")},
        {QStringLiteral("kot"), QStringLiteral("KOT / Printers")},
        {QStringLiteral("parcel_qr"), QStringLiteral("Parcel QR")},
        {QStringLiteral("waiter"), QStringLiteral("Waiter App")},
        {QStringLiteral("kitchen"), QStringLiteral("Kitchen App")},
    };
    return keys;
}

const DemoVideo *videoOf(const DemoVideoMap &map, const QString &key) {
    const auto it = map.find(key);
    // The pointer leads into the caller's map, so it holds only while that map lives and keeps the
    // entry. Do not pass a temporary map and keep the result.
    return it != map.end() && !it->second.url.isEmpty() ? &it->second : nullptr;
}

QString sheetTitle(const DemoVideo &video) {
    return video.title.isEmpty() ? QStringLiteral("How to use") : video.title;
}

QString demoVideosJson(const DemoVideoMap &map) {
    QJsonObject object;
    // Both fields are written even when empty, so a null entry read from the cloud comes back from
    // the cache as an object with two empty texts.
    for (const auto &[key, video] : map)
        object.insert(key, QJsonObject{{QStringLiteral("url"), video.url}, {QStringLiteral("title"), video.title}});
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

DemoVideoMap decodeDemoVideos(const QString &json) {
    const QByteArray bytes = json.toUtf8();
    // QJsonDocument takes only an object or an array at the top level, so a bare null has to be
    // caught before parsing.
    if (bytes.trimmed() == "null") return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) throw std::runtime_error("the demo video cache is not JSON");
    if (!doc.isObject()) throw std::runtime_error("the demo video cache is not a map");
    // The conversion turns nested objects into QVariantMap, the type fromFields asks for.
    return fromFields(doc.object().toVariantMap());
}

DemoVideoMap demoVideosFromDocument(const QVariantMap &fields) {
    return fromFields(fields);
}

}  // namespace features::help

/*
 * Turns the downloaded JSON into a manifest, and the manifest into an offer for the running
 * version. parseUpdateManifest accepts the whole body or returns none, and blanks a link that is
 * not http or https. updateOfferFor relies on that blank to withhold the offer, and compares
 * versions through isNewerVersion. Nothing here keeps state between calls.
 */
#include "core/update/update_manifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

namespace {

// A missing key reads as "", a key of another kind fails the manifest.
std::optional<QString> textOf(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return QString();
    if (!value.isString()) return std::nullopt;
    return value.toString().trimmed();
}

bool isWebLink(const QString &link) {
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// An empty piece, one without digits or a number too large for int gives 0, so "2" compares like
// "2.0.0".
int pieceAt(const QStringList &pieces, int index) {
    if (index >= pieces.size()) return 0;
    QString digits;
    for (const QChar c : pieces.at(index))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

std::optional<UpdateManifest> parseUpdateManifest(const QByteArray &body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const auto latest = textOf(object, "latestVersion");
    const auto url = textOf(object, "downloadUrl");
    const auto notes = textOf(object, "notes");
    const auto minimum = textOf(object, "minVersion");
    // nullopt here means a value of the wrong kind; an absent key came back as "" and passes.
    if (!latest || !url || !notes || !minimum) return std::nullopt;
    return UpdateManifest{*latest, isWebLink(*url) ? *url : QString(), *notes, *minimum};
}

bool isNewerVersion(const QString &version, const QString &running) {
    const QStringList mine = version.split(QLatin1Char('.'));
    const QStringList theirs = running.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        const int a = pieceAt(mine, i);
        const int b = pieceAt(theirs, i);
        // The first differing piece decides: 1.10.0 is above 1.9.3 because 10 > 9 as numbers,
        // though not as text.
        if (a != b) return a > b;
    }
    return false;
}

std::optional<UpdateOffer> updateOfferFor(const UpdateManifest &manifest, const QString &running) {
    if (manifest.latestVersion.isEmpty() || manifest.downloadUrl.isEmpty()) return std::nullopt;
    // A running version below the minimum gets an offer even when latestVersion is not above it:
    // with 2.0.0 running, minVersion 2.1.0 makes it required.
    const bool required = !manifest.minVersion.isEmpty() && isNewerVersion(manifest.minVersion, running);
    if (!required && !isNewerVersion(manifest.latestVersion, running)) return std::nullopt;
    return UpdateOffer{manifest.latestVersion, manifest.downloadUrl, manifest.notes, required};
}

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The manifest "windows_version.json" and what it offers to the running version.
struct UpdateManifest {
    QString latestVersion;
    QString downloadUrl;  // only an http or https link; anything else reads as empty
    QString notes;
    QString minVersion;
};

// None for a body that is no JSON object or holds a key that is not text.
std::optional<UpdateManifest> parseUpdateManifest(const QByteArray &body);

// True when `version` is above `running` in its first three dotted numbers (non-digits dropped,
// missing or empty pieces 0).
bool isNewerVersion(const QString &version, const QString &running);

struct UpdateOffer {
    QString latestVersion;
    QString downloadUrl;
    QString notes;
    bool required = false;
};

// What the dialog offers, or none when there is nothing to show.
std::optional<UpdateOffer> updateOfferFor(const UpdateManifest &manifest, const QString &running);

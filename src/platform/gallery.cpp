/*
 * Saves PNG pictures into the user's pictures folder and maps file errors to outcomes with user
 * texts. Callers go through one installed Gallery, which starts as the device's own and can be
 * replaced.
 */
#include "platform/gallery.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

namespace {

// Replaced in place by setGallery, so a reference obtained earlier from gallery() sees the new
// functions.
Gallery &current() {
    static Gallery installed = deviceGallery();
    return installed;
}

// Compares only the leading signature; the picture itself is not decoded.
bool isPng(const QByteArray &bytes) {
    return bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

GallerySave failureOf(const QFile &file) {
    switch (file.error()) {
        case QFileDevice::PermissionsError:
            return GallerySave::AccessDenied;
        case QFileDevice::ResourceError:
            return GallerySave::NoSpace;
        default:
            return GallerySave::Other;
    }
}

GallerySave savePngToPictures(const QString &name, const QByteArray &png) {
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    // The name becomes part of a path: "receipt-12" is stored as receipt-12.png, while "a/b" and
    // ".x" are refused.
    if (!plainName.match(name).hasMatch() || name.startsWith(QLatin1Char('.')) || !isPng(png))
        return GallerySave::Unsupported;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral("Pictures"));
    if (!QDir().mkpath(folder)) return GallerySave::AccessDenied;
    QFile file(QDir(folder).filePath(name + QStringLiteral(".png")));
    // Truncate means a picture of the same name is replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failureOf(file);
    // write may only fill a buffer, so flush is needed to bring a full disk to light here.
    if (file.write(png) != png.size() || !file.flush()) {
        // Read before close and remove, which reset the file's error.
        const GallerySave failure = failureOf(file);
        file.close();
        file.remove();
        return failure == GallerySave::Other ? GallerySave::NoSpace : failure;
    }
    return GallerySave::Ok;
}

}  // namespace

QString gallerySaveErrorText(GallerySave outcome) {
    switch (outcome) {
        case GallerySave::AccessDenied:
            return QStringLiteral("Permission to access the gallery is denied.");
        case GallerySave::NoSpace:
            return QStringLiteral("Not enough space for storage.");
        case GallerySave::Unsupported:
            return QStringLiteral("Unsupported file formats.");
        case GallerySave::Ok:
        case GallerySave::Other:
            break;
    }
    return QStringLiteral("An unexpected error has occurred.");
}

Gallery deviceGallery() {
    return Gallery{[] { return true; }, savePngToPictures};
}

const Gallery &gallery() {
    return current();
}

void setGallery(Gallery gallery) {
    // savePng alone decides whether the gallery counts as empty.
    current() = gallery.savePng ? std::move(gallery) : deviceGallery();
}

}  // namespace platform

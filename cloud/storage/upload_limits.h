#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace cloud::storage {

// What a folder of the store takes: the content types and the largest size.
struct UploadLimit {
    QStringList contentTypes;  // exact types, in lower case
    qint64 maxBytes = 0;
};

// A picture and a voice note take at most 5 MiB each.
constexpr qint64 kMostPictureBytes = 5 * 1024 * 1024;
constexpr qint64 kMostVoiceNoteBytes = 5 * 1024 * 1024;

// The limit of the folder an object path lies in (menu images, logos, product pictures,
// voice notes, demo videos, anything else).
UploadLimit uploadLimitFor(const QString &path);
// The largest file of that type the folder takes: its limit, and for a picture or a recording
// no more than its kind takes.
qint64 largestUploadOf(const QString &path, const QString &contentType);

// The declared type in lower case without parameters ("image/png; q=1" -> "image/png").
QString normalisedContentType(const QString &contentType);

// Custom metadata of a stored file ("orderId" -> "WO-1"): a few short texts under plain names.
using FileMetadata = QMap<QString, QString>;
constexpr int kMaxMetadataEntries = 16;
constexpr int kMaxMetadataKey = 64;
constexpr int kMaxMetadataValue = 256;
// Fails with invalid-argument for too many entries, a name that is empty, too long or not
// made of letters, digits, "_" and "-", or a value too long.
void checkMetadata(const FileMetadata &metadata);

// Fails with invalid-argument for a type the folder does not take, a body too large, or a
// body declared as a picture that is no PNG, JPEG, WebP or GIF file. The picture's own format
// may differ from the declared one (a PNG stored as "image/jpeg" is kept as it is).
void checkUpload(const QString &path, const QString &contentType, const QByteArray &bytes);

}  // namespace cloud::storage

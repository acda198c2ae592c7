/*
 * Sets which content types and sizes an upload may have, judged by its path, and checks the custom
 * metadata stored with it. checkUpload takes the folder's limit, compares the normalised type with
 * it, narrows the size by kind of content, and finally looks at the first bytes of a declared
 * picture. Failures are thrown as invalid-argument errors.
 */
#include "cloud/storage/upload_limits.h"

#include "cloud/value/error.h"

#include <algorithm>

namespace cloud::storage {

namespace {

constexpr qint64 kMiB = 1024 * 1024;
const QStringList kPictures{QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/webp")};

bool isPicture(const QByteArray &b) {
    // WebP is a RIFF container: bytes 4 to 7 hold a length that varies, so the test skips them and
    // looks for "WEBP" at offset 8.
    return b.startsWith("\x89PNG\r\n\x1a\n") || b.startsWith("\xff\xd8\xff") || b.startsWith("GIF87a") ||
           b.startsWith("GIF89a") || (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP");
}

}  // namespace

UploadLimit uploadLimitFor(const QString &path) {
    // The first match wins, so the fixed app_config prefixes go before the folder names searched
    // for anywhere in the path.
    if (path.startsWith(QLatin1String("app_config/demo_videos/"))) return {{QStringLiteral("video/mp4")}, 200 * kMiB};
    if (path.startsWith(QLatin1String("app_config/products/images/"))) return {kPictures, kMostPictureBytes};
    // The slashes on both sides demand a whole segment with something before and after it:
    // "restaurants/r1/branding/logo.png" matches, "restaurants/r1/branding2/logo.png" does not.
    if (path.contains(QLatin1String("/branding/")) || path.contains(QLatin1String("/menu_images/")))
        return {kPictures, kMostPictureBytes};
    if (path.contains(QLatin1String("/voice_orders/")))
        return {{QStringLiteral("audio/mp4"), QStringLiteral("audio/m4a"), QStringLiteral("audio/x-m4a"),
                 QStringLiteral("audio/aac"), QStringLiteral("audio/mpeg")},
                kMostVoiceNoteBytes};
    return {kPictures + QStringList{QStringLiteral("application/pdf"), QStringLiteral("audio/mp4"),
                                    QStringLiteral("video/mp4")},
            10 * kMiB};
}

// In a folder without a rule of its own, a PDF may take the full 10 MiB, while a PNG or an
// audio/mp4 file stops at 5 MiB.
qint64 largestUploadOf(const QString &path, const QString &contentType) {
    const QString type = normalisedContentType(contentType);
    const qint64 folder = uploadLimitFor(path).maxBytes;
    // A picture or a recording is never larger than its kind takes, in whatever folder.
    if (type.startsWith(QLatin1String("image/"))) return std::min(folder, kMostPictureBytes);
    if (type.startsWith(QLatin1String("audio/"))) return std::min(folder, kMostVoiceNoteBytes);
    return folder;
}

QString normalisedContentType(const QString &contentType) {
    // " Image/PNG ; q=1" becomes "image/png". The lists in uploadLimitFor are matched exactly, so
    // a type has to pass through here before it is compared.
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

void checkUpload(const QString &path, const QString &contentType, const QByteArray &bytes) {
    const UploadLimit limit = uploadLimitFor(path);
    const QString type = normalisedContentType(contentType);
    // Runs before the size test, so a wrong type is reported even when the file is also too large.
    if (!limit.contentTypes.contains(type))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("%1 does not take \"%2\" (takes %3)")
                                                    .arg(path, type, limit.contentTypes.join(QStringLiteral(", "))));
    const qint64 largest = largestUploadOf(path, contentType);
    if (bytes.size() > largest)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("the file is %1 bytes; %2 takes at most %3")
                                                    .arg(bytes.size())
                                                    .arg(path)
                                                    .arg(largest));
    if (type.startsWith(QLatin1String("image/")) && !isPicture(bytes))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("the file declared as %1 is no picture").arg(type));
}

void checkMetadata(const FileMetadata &metadata) {
    if (metadata.size() > kMaxMetadataEntries)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("a file takes at most %1 metadata entries").arg(kMaxMetadataEntries));
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        const QString &key = it.key();
        // An empty key has to fail here, because the loop over its characters never runs.
        bool plain = !key.isEmpty() && key.size() <= kMaxMetadataKey;
        // Plain ASCII ranges rather than QChar::isLetter, which would also let through letters
        // such as "é".
        for (const QChar c : key)
            plain = plain && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                              c == u'_' || c == u'-');
        if (!plain) throw Error(ErrorCode::InvalidArgument, QStringLiteral("metadata names are plain words of up to %1 characters").arg(kMaxMetadataKey));
        if (it.value().size() > kMaxMetadataValue)
            throw Error(ErrorCode::InvalidArgument,
                        QStringLiteral("metadata \"%1\" is longer than %2 characters").arg(key).arg(kMaxMetadataValue));
    }
}

}  // namespace cloud::storage

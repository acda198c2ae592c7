#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QImageIOHandler>
#include <QString>

#include <optional>

namespace features::menu {

// Asks the owner for one picture file; none when nothing was picked.
class PhotoPicker {
public:
    virtual ~PhotoPicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
};

// The picture files the picker offers.
inline constexpr const char *kPhotoFileFilter = "Pictures (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)";

// Files of this size or more are shrunk before they are kept.
inline constexpr qint64 kShrinkFromBytes = 204'800;
// The longer side of a shrunk photo.
inline constexpr int kPhotoSide = 512;
// Pictures whose decoded pixels would need more than this are not decoded.
inline constexpr int kDecodeLimitMiB = 256;

// "<LOCALAPPDATA>/Zerbano/menu_images" when the variable is set and not empty, else
// "<documents>/menu_images".
QString menuPhotoFolder(const QString &localAppData, const QString &documents);
// The same from the environment and the platform's documents folder.
QString menuPhotoFolder();

// "." and the text after the last "." of the file's name, ".jpg" when the name has none.
QString photoExtension(const QString &pickedPath);

// A picture read from its file's bytes and turned upright, with how it was stored.
struct UprightPhoto {
    QImage image;
    bool storedAsJpeg = false;
    QImageIOHandler::Transformations turn;  // what was turned to make it upright
};
// None when the bytes are no picture or it would decode larger than kDecodeLimitMiB.
std::optional<UprightPhoto> readUpright(const QByteArray &bytes);
// `image` as a JPEG of `quality` (0 to 100); none when it cannot be encoded.
std::optional<QByteArray> encodeJpeg(const QImage &image, int quality);

// A JPEG (quality 80) with the chosen side at 512 pixels, nearest neighbour; none when neither
// side is above 512 or the bytes are no picture that may be decoded. With `alwaysJpeg` a small
// picture is re-encoded at its own size instead of giving none.
std::optional<QByteArray> shrinkMenuImage(const QByteArray &bytes, bool alwaysJpeg = false);
// shrinkMenuImage on a short-lived worker thread.
QCoro::Task<std::optional<QByteArray>> resizeMenuImageOffMain(QByteArray bytes, bool alwaysJpeg = false);

// Picks a picture and keeps a copy in `folder`: a shrunk JPEG for large pictures (and for
// BMP or TIFF pictures, which the cloud does not take), else the file unchanged. The path of
// the copy, or none when nothing was picked or the copy failed.
QCoro::Task<std::optional<QString>> pickAndSaveImage(PhotoPicker &picker, QString folder);

}  // namespace features::menu

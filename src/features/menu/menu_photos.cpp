/*
 * Turns a picked picture into a copy the menu can keep. pickAndSaveImage waits for the picker,
 * then either has shrinkMenuImage run on a worker thread and writes the JPEG it gives, or copies
 * the file as it is. shrinkMenuImage decodes through readUpright, picks the side to fix from the
 * sides as stored, and encodes through encodeJpeg. An empty optional travels up this chain as "no
 * JPEG", and pickAndSaveImage answers it with the plain copy, so an already small picture is not
 * an error.
 */
#include "features/menu/menu_photos.h"

#include "core/utils/background_worker.h"
#include "core/utils/clock.h"
#include "features/menu/menu_log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTransform>

#include <algorithm>

namespace features::menu {

namespace {

constexpr int kMenuJpegQuality = 80;

bool isStoredAsJpegOnly(const QByteArray &format) {
    return format == "bmp" || format == "tif" || format == "tiff";
}

// Empty when Qt finds no handler for the file, which then does not count as BMP or TIFF. The lower
// case matches the names isStoredAsJpegOnly compares.
QByteArray formatOf(const QString &path) {
    QImageReader reader(path);
    return reader.format().toLower();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(bytes) == bytes.size();
}

}  // namespace

QString menuPhotoFolder(const QString &localAppData, const QString &documents) {
    if (!localAppData.isEmpty()) return QDir(localAppData).filePath(QStringLiteral("Zerbano/menu_images"));
    return QDir(documents).filePath(QStringLiteral("menu_images"));
}

QString menuPhotoFolder() {
    return menuPhotoFolder(qEnvironmentVariable("LOCALAPPDATA"),
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString photoExtension(const QString &pickedPath) {
    // Only the file name is searched, so a dot in a folder name is not taken for an extension:
    // "a.b/photo" gives ".jpg" and "x.tar.PNG" gives ".PNG".
    const QString name = QFileInfo(pickedPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QStringLiteral(".jpg");
    return name.mid(dot);
}

std::optional<UprightPhoto> readUpright(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMiB);
    // The size is checked before decoding, at four bytes a pixel: 8192 by 8192 is exactly 256 MiB
    // and passes, one more row does not. The 64-bit product keeps large sides from overflowing
    // int. When the format tells no size up front, only the reader's own limit applies.
    const QSize header = reader.size();
    if (header.isValid() && qint64(header.width()) * header.height() * 4 > qint64(kDecodeLimitMiB) * 1024 * 1024)
        return std::nullopt;
    reader.setAutoTransform(true);
    UprightPhoto photo;
    photo.storedAsJpeg = reader.format().toLower() == "jpeg" || reader.format().toLower() == "jpg";
    photo.turn = reader.transformation();
    photo.image = reader.read();
    if (photo.image.isNull()) return std::nullopt;
    return photo;
}

std::optional<QByteArray> encodeJpeg(const QImage &image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) return std::nullopt;
    return out;
}

std::optional<QByteArray> shrinkMenuImage(const QByteArray &bytes, bool alwaysJpeg) {
    const std::optional<UprightPhoto> photo = readUpright(bytes);
    if (!photo) return std::nullopt;
    const QImage &upright = photo->image;
    const int w = upright.width();
    const int h = upright.height();
    if (w <= kPhotoSide && h <= kPhotoSide) {
        if (!alwaysJpeg) return std::nullopt;
        return encodeJpeg(upright, kMenuJpegQuality);
    }
    // The side to fix is chosen on the picture as stored; a JPEG counts as stored upright.
    const bool quarterTurn = !photo->storedAsJpeg && photo->turn.testFlag(QImageIOHandler::TransformationRotate90);
    // Example: an upright 800 by 1000 that a quarter turn made from a stored 1000 by 800 counts as
    // wide, so the width becomes 512 and the height 1000 * 512 / 800 = 640.
    const int storedW = quarterTurn ? h : w;
    const int storedH = quarterTurn ? w : h;
    int newW = 0;
    int newH = 0;
    if (storedW >= storedH) {
        newW = kPhotoSide;
        newH = int(qint64(h) * kPhotoSide / w);
    } else {
        newH = kPhotoSide;
        newW = int(qint64(w) * kPhotoSide / h);
    }
    // A very thin picture can round down to nothing: 2000 by 1 gives a height of 512 / 2000 = 0,
    // and scaling to a zero side yields a null image.
    const QImage scaled =
        upright.scaled(std::max(newW, 1), std::max(newH, 1), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return encodeJpeg(scaled, kMenuJpegQuality);
}

QCoro::Task<std::optional<QByteArray>> resizeMenuImageOffMain(QByteArray bytes, bool alwaysJpeg) {
    // The lambda owns the bytes, so the worker does not depend on the caller's buffer.
    auto work = offMain([bytes = std::move(bytes), alwaysJpeg] { return shrinkMenuImage(bytes, alwaysJpeg); });
    co_return co_await work;
}

QCoro::Task<std::optional<QString>> pickAndSaveImage(PhotoPicker &picker, QString folder) {
    auto pick = picker.pickImage();
    const std::optional<QString> picked = co_await pick;
    if (!picked || picked->isEmpty()) co_return std::nullopt;
    if (!QDir().mkpath(folder)) {
        menuLog(QStringLiteral("could not make the photo folder %1").arg(folder));
        co_return std::nullopt;
    }
    const qint64 stamp = Clock::instance().nowMicros() / 1000;
    const QFileInfo info(*picked);
    const bool jpegOnly = isStoredAsJpegOnly(formatOf(*picked));
    if (info.size() >= kShrinkFromBytes || jpegOnly) {
        try {
            QFile file(*picked);
            if (file.open(QIODevice::ReadOnly)) {
                auto shrinking = resizeMenuImageOffMain(file.readAll(), jpegOnly);
                const std::optional<QByteArray> shrunk = co_await shrinking;
                const QString target = folder + QStringLiteral("/menu_%1.jpg").arg(stamp);
                if (shrunk && writeFile(target, *shrunk)) co_return target;
            }
        } catch (const std::exception &e) {
            menuLog(QStringLiteral("photo shrink failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // Reached by small files and by those that gave no JPEG. QFile::copy does not overwrite, so a
    // name already taken in the folder makes it fail.
    const QString copy = folder + QStringLiteral("/menu_%1%2").arg(stamp).arg(photoExtension(*picked));
    if (!QFile::copy(*picked, copy)) {
        menuLog(QStringLiteral("could not copy the picked photo"));
        co_return std::nullopt;
    }
    co_return copy;
}

}  // namespace features::menu

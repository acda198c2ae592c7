/*
 * Turns picked picture files into upright JPEGs of limited width, stored in one folder.
 * keepPickedPhotos takes the files one after another: a worker reads and shrinks each through
 * shrinkProductPhoto, and the coroutine writes the result once the worker is done. A file that
 * fails at any step is logged and passed over, so the returned list can be shorter than the picked
 * one.
 */
#include "features/store/product_photos.h"

#include "features/store/store_log.h"

#include "features/menu/menu_photos.h"

#include "core/utils/background_worker.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace features::store {

std::optional<QByteArray> shrinkProductPhoto(const QByteArray &bytes) {
    const std::optional<menu::UprightPhoto> photo = menu::readUpright(bytes);
    if (!photo) return std::nullopt;
    QImage picture = photo->image;
    // Only wider pictures are scaled, so small ones are not blown up: 4000 by 3000 becomes 1024 by
    // 768, while 800 by 600 keeps its size.
    if (picture.width() > kProductPhotoWidth)
        picture = picture.scaledToWidth(kProductPhotoWidth, Qt::SmoothTransformation);
    return menu::encodeJpeg(picture, kProductPhotoQuality);
}

QCoro::Task<QStringList> keepPickedPhotos(QStringList picked, QString folder) {
    QStringList kept;
    if (!QDir().mkpath(folder)) {
        storeLog(QStringLiteral("could not make the photo folder %1").arg(folder));
        co_return kept;
    }
    for (const QString &file : picked) {
        auto shrinking = offMain([file]() -> std::optional<QByteArray> {
            QFile source(file);
            if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
            return shrinkProductPhoto(source.readAll());
        });
        const std::optional<QByteArray> photo = co_await shrinking;
        if (!photo) {
            storeLog(QStringLiteral("picked photo left out: not a picture that can be read"));
            continue;
        }
        // A new UUID for each photo keeps the same file picked twice from overwriting its first
        // copy.
        const QString path =
            QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(*photo) != photo->size()) {
            storeLog(QStringLiteral("could not keep a picked photo"));
            continue;
        }
        kept << path;
    }
    co_return kept;
}

QString pickedPhotoFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("zerbano_product_photos"));
}

}  // namespace features::store

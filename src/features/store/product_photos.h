#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace features::store {

// A product photo is kept at most this wide (the height follows) and at this JPEG quality.
inline constexpr int kProductPhotoWidth = 1024;
inline constexpr int kProductPhotoQuality = 85;

// A picked photo as the shop stores it: upright, at most 1024 pixels wide, JPEG at quality 85;
// none when the bytes are no picture or would need more memory than the menu photos may take.
std::optional<QByteArray> shrinkProductPhoto(const QByteArray &bytes);

// The files picked for a product, each shrunk on a worker and written into `folder`: the
// paths of those kept, in the picked order (a file that cannot be read is left out).
QCoro::Task<QStringList> keepPickedPhotos(QStringList picked, QString folder);

// Where picked photos wait for their upload.
QString pickedPhotoFolder();

}  // namespace features::store

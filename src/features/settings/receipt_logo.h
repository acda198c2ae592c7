#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSize>
#include <QString>

#include <optional>

namespace features::settings {

// Files below this size are uploaded as picked.
constexpr qint64 kLogoClampBytes = 204'800;
constexpr int kLogoMaxSide = 512;

// The size a logo of `size` is shrunk to (the longer side to 512), or none when it fits.
std::optional<QSize> shrunkLogoSize(QSize size);
// The PNG bytes of the shrunk picture, or none (undecodable, fits, or too big to decode).
std::optional<QByteArray> shrinkLogo(const QByteArray &bytes);
// The path of a shrunk PNG copy of a large logo file, or none to upload the file as picked.
// The decoding runs on a worker thread.
QCoro::Task<std::optional<QString>> clampLogoFile(QString path);

}  // namespace features::settings

/*
 * Shrinks large logo files before upload. `clampLogoFile` reads the file, has `shrinkLogo` decode
 * and scale it on a worker thread, and writes the result to the temp folder; `shrunkLogoSize`
 * decides whether and how far to shrink. None at any step means that the picked file is used
 * unchanged.
 */
#include "features/settings/receipt_logo.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace features::settings {

namespace {
// A picture that would need more than this to decode is refused, so a hostile file cannot
// exhaust memory; the file is then uploaded as picked.
constexpr int kDecodeLimitMb = 128;
}  // namespace

std::optional<QSize> shrunkLogoSize(QSize size) {
    if (!size.isValid() || (size.width() <= kLogoMaxSide && size.height() <= kLogoMaxSide)) return std::nullopt;
    // 2000x1000 becomes 512x256. The product is taken in 64 bits so it can't overflow, and a very
    // thin picture, say 4000x3, keeps a side of 1 instead of 0.
    if (size.width() < size.height())
        return QSize(qMax(1, int(qint64(size.width()) * kLogoMaxSide / size.height())), kLogoMaxSide);
    return QSize(kLogoMaxSide, qMax(1, int(qint64(size.height()) * kLogoMaxSide / size.width())));
}

std::optional<QByteArray> shrinkLogo(const QByteArray &bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAllocationLimit(kDecodeLimitMb);
    // The size is asked for before decoding, so a picture that already fits is never decoded.
    const std::optional<QSize> target = shrunkLogoSize(reader.size());
    if (!target) return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!image.scaled(*target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&output, "PNG"))
        return std::nullopt;
    return png;
}

QCoro::Task<std::optional<QString>> clampLogoFile(QString path) {
    QFile file(path);
    // A missing file has size 0 and leaves here too.
    if (QFileInfo(path).size() < kLogoClampBytes || !file.open(QIODevice::ReadOnly)) co_return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The worker holds its own copy of the bytes and touches nothing of the coroutine.
    QFuture<std::optional<QByteArray>> work = QtConcurrent::run([bytes] { return shrinkLogo(bytes); });
    const std::optional<QByteArray> png = co_await work;
    if (!png) co_return std::nullopt;
    // The name is fixed, so each call overwrites the previous copy.
    const QString target = QDir::temp().filePath(QStringLiteral("zerbano_logo_upload.png"));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*png) != png->size()) co_return std::nullopt;
    co_return target;
}

}  // namespace features::settings

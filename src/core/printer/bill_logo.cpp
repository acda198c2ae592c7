/*
 * Turns the restaurant's logo file into printer bands in two cached steps: file to grey image,
 * then image to bands. The heavy work of both runs off the main thread on copies of its input, and
 * the results go into one shared memo. loadBands builds on load and takes the key load left in the
 * memo, so the bands are renewed whenever the image is.
 */
#include "core/printer/bill_logo.h"

#include "core/printer/escstar_bands.h"
#include "core/printer/logo_cache.h"
#include "core/utils/background_worker.h"
#include "core/utils/log.h"
#include "core/utils/money.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace bill_logo {

namespace {

// Holds one logo at a time: another link, file or paper width replaces the entry.
struct Memo {
    QString imageKey;
    QImage image;
    QString bandsKey;
    QByteArray bands;
};

Memo &memo() {
    static Memo m;
    return m;
}

}  // namespace

std::optional<QImage> decode(const QByteArray &bytes, int maxWidth) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size from the header stops a huge picture before its pixels are allocated; the 64-bit
    // product cannot overflow as an int would.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxSourcePixels) return std::nullopt;
    QImage source;
    if (!reader.read(&source) || source.isNull()) return std::nullopt;
    // Some formats give no size before decoding, so the limit is checked again on the real image.
    if (qint64(source.width()) * source.height() > kMaxSourcePixels) return std::nullopt;

    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, source);
    p.end();
    QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    // Only shrinks, width first and then height: 1000 x 1000 with a maxWidth of 460 becomes 460 x
    // 460, then 220 x 220.
    if (grey.width() > maxWidth) grey = grey.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    if (grey.height() > kMaxHeight) grey = grey.scaledToHeight(kMaxHeight, Qt::SmoothTransformation);
    return grey;
}

// Blends by alpha: a luminance of 100 at alpha 128 gives 255 - 155 * 128 / 255, about 177. Opaque
// pixels keep their luminance and fully transparent ones become white.
QByteArray bandsSync(const QByteArray &rgba, int width, int height) {
    QByteArray grey(rgba.size(), Qt::Uninitialized);
    const auto *src = reinterpret_cast<const uchar *>(rgba.constData());
    auto *dst = reinterpret_cast<uchar *>(grey.data());
    for (qsizetype i = 0; i + 3 < rgba.size(); i += 4) {
        const int lum = escstar::luminance(src + i);
        const int alpha = src[i + 3];
        int g = lum;
        if (alpha == 0)
            g = 255;
        else if (alpha != 255)
            g = 255 - int(money::roundBinary((255.0 - lum) * alpha / 255.0));
        dst[i] = dst[i + 1] = dst[i + 2] = uchar(g);
        dst[i + 3] = 255;
    }
    return escstar::packBands(grey, width, height, 128);
}

QCoro::Task<std::optional<QImage>> load(std::optional<QString> logoUrl, int paperWidthMm) {
    auto fetch = LogoCache::get(logoUrl);
    const std::optional<QString> file = co_await std::move(fetch);
    if (!file) co_return std::nullopt;
    try {
        const QFileInfo info(*file);
        // Size and modification time are part of the key, so a file replaced under the same link
        // is decoded again.
        const QString key = QStringLiteral("%1|%2|%3|%4")
                                .arg(logoUrl.value_or(QString()))
                                .arg(info.size())
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(paperWidthMm);
        if (memo().imageKey == key && !memo().image.isNull()) co_return memo().image;
        QFile f(*file);
        if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
        const QByteArray bytes = f.readAll();
        const int maxWidth = maxWidthFor(paperWidthMm);
        auto decoding = offMain([bytes, maxWidth]() { return decode(bytes, maxWidth); });
        const std::optional<QImage> image = co_await std::move(decoding);
        if (!image) co_return std::nullopt;
        // Stored only after a successful decode; a failure leaves the previous entry in place.
        memo().imageKey = key;
        memo().image = *image;
        co_return image;
    } catch (...) {
        logLine(QStringLiteral("[Printer] logo not decoded: %1").arg(describeError(std::current_exception())));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> loadBands(std::optional<QString> logoUrl, int paperWidthMm) {
    auto loading = load(logoUrl, paperWidthMm);
    const std::optional<QImage> image = co_await std::move(loading);
    if (!image) co_return std::nullopt;
    try {
        // Copied before the wait, because another load may change the memo while this logo is
        // being packed.
        const QString key = memo().imageKey;
        if (memo().bandsKey == key && !memo().bands.isEmpty()) co_return memo().bands;
        const QByteArray rgba = escstar::rgbaBytes(*image);
        const int w = image->width(), h = image->height();
        auto packing = offMain([rgba, w, h]() { return bandsSync(rgba, w, h); });
        const QByteArray bands = co_await std::move(packing);
        memo().bandsKey = key;
        memo().bands = bands;
        co_return bands;
    } catch (...) {
        logLine(QStringLiteral("[Printer] logo not packed: %1").arg(describeError(std::current_exception())));
    }
    co_return std::nullopt;
}

void forget() {
    memo() = {};
}

}  // namespace bill_logo

/*
 * Shows a picture from a local path or a web address, cropped to fill a fixed box. The constructor
 * settles what it can at once: no space for a missing file, or a picture already in the shared
 * cache. Otherwise load fetches the bytes if needed, decodes through offMain, stores the result in
 * the cache and the widget, repaints and emits loaded(). Until then, and after a failure,
 * paintEvent draws a placeholder.
 */
#include "core/widgets/menu_item_image.h"

#include "core/utils/background_worker.h"
#include "core/theme/app_colors.h"
#include "core/utils/log.h"
#include "platform/file_exists_cache.h"

#include <QBuffer>
#include <QCache>
#include <QCoroNetworkReply>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>

namespace {

// QCache has no lock of its own, so the decoding functions handed to offMain leave it alone; just
// the constructor and load reach it.
QCache<QString, QImage> &pictureCache() {
    static QCache<QString, QImage> cache(64 * 1024 * 1024);  // cost: bytes of the decoded picture
    return cache;
}

void remember(const QString &path, const QImage &image) {
    // The cache owns the copy and drops the least recently used ones when full. A picture of 512
    // by 512 at 4 bytes a pixel costs 1 MiB. A failed, null picture is not kept, so the next
    // widget with that path tries again.
    if (!image.isNull()) pictureCache().insert(path, new QImage(image), int(std::min<qint64>(image.sizeInBytes(), INT_MAX)));
}

QNetworkAccessManager &network() {
    static auto *nam = new QNetworkAccessManager();  // lives for the process
    return *nam;
}

QImage decodeFrom(QIODevice *device) {
    QImageReader reader(device);
    reader.setAutoTransform(true);
    // The size is asked for before the pixels are decoded, so an oversized picture is refused
    // before memory is taken for it. A format that cannot tell its size is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MenuItemImage::kMaxSourcePixels) return {};
    if (size.width() > MenuItemImage::kDecodeWidth) {
        // Keeps the proportions: 2048 by 1536 becomes 512 by 384. The lower bound of 1 serves very
        // flat pictures, such as 5000 by 3, whose height would round down to 0.
        const int height = std::max(1, int(qint64(size.height()) * MenuItemImage::kDecodeWidth / size.width()));
        reader.setScaledSize(QSize(MenuItemImage::kDecodeWidth, height));
    }
    return reader.read();
}

// The body of an http(s) answer, or empty when it failed or ran past the bound.
QCoro::Task<QByteArray> download(QString url) {
    QNetworkRequest request{QUrl(url)};
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network().get(request);
    reply->setReadBufferSize(0);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while unknown, so the bytes received are tested too. An abort ends the
        // reply with an error, which leaves the body empty below.
        if (received > MenuItemImage::kMaxDownloadBytes || total > MenuItemImage::kMaxDownloadBytes) reply->abort();
    });
    co_await qCoro(reply).waitForFinished();
    QByteArray body;
    const QString scheme = reply->url().scheme();
    if (reply->error() == QNetworkReply::NoError && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        body = reply->readAll();
    reply->deleteLater();
    if (body.size() > MenuItemImage::kMaxDownloadBytes) body.clear();
    co_return body;
}

}  // namespace

MenuItemImage::MenuItemImage(const QString &imagePath, int width, int height, QWidget *parent)
    : QWidget(parent), path_(imagePath) {
    const bool network = isNetwork(path_);
    empty_ = path_.isEmpty() || (!network && !FileExistsCache::shared().exists(path_));
    if (empty_) {
        // Here loaded() is never emitted, and neither is it for a cached picture; a caller has to
        // look at isLoading() before waiting for the signal.
        setFixedSize(0, 0);
        return;
    }
    setFixedSize(width, height);
    if (QImage *known = pictureCache().object(path_)) {
        // The copy shares its pixels by reference count, so it outlives its removal from the
        // cache.
        picture_ = *known;
        return;
    }
    loading_ = true;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    load();
}

bool MenuItemImage::isNetwork(const QString &path) {
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

QImage MenuItemImage::decode(const QByteArray &bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxDownloadBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeFrom(&buffer);
}

QImage MenuItemImage::decodeFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return decodeFrom(&file);
}

QCoro::Task<void> MenuItemImage::load() {
    // The widget may be deleted during any wait, so `self` is tested before members are touched,
    // and the path is copied for use after that.
    QPointer<MenuItemImage> self(this);
    const QString path = path_;
    QImage image;
    try {
        // Each task is held in a variable: GCC 12 destroys a co_await expression's temporaries
        // (here the lambdas and their captures) twice.
        if (isNetwork(path)) {
            auto fetching = download(path);
            QByteArray bytes = co_await std::move(fetching);
            if (!self) co_return;
            auto decoding = offMain([bytes = std::move(bytes)] { return decode(bytes); });
            image = co_await std::move(decoding);
        } else {
            auto decoding = offMain([path] { return decodeFile(path); });
            image = co_await std::move(decoding);
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[MenuItemImage] %1 could not be loaded: %2").arg(path, QString::fromUtf8(e.what())));
    }
    if (!self) co_return;
    remember(path, image);
    picture_ = image;
    loading_ = false;
    update();
    // Comes last: listeners find the final state, and no member is used after they have run.
    emit loaded();
}

void MenuItemImage::paintEvent(QPaintEvent *) {
    if (empty_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture_.isNull()) {
        p.fillRect(rect(), AppColors::surfaceLight());
        // An image glyph of 24 logical pixels: a frame with a hill and a sun.
        p.setRenderHint(QPainter::Antialiasing);
        // In a box of 120 by 80 the glyph's corner is at (48, 28).
        const QRectF icon(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24);
        p.setPen(QPen(AppColors::textMuted(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(icon.adjusted(3, 4, -3, -4), 2, 2);
        p.drawEllipse(QPointF(icon.left() + 9, icon.top() + 10), 1.5, 1.5);
        QPolygonF hill({QPointF(icon.left() + 5, icon.bottom() - 6), QPointF(icon.left() + 11, icon.top() + 12),
                        QPointF(icon.left() + 15, icon.top() + 15), QPointF(icon.right() - 5, icon.bottom() - 6)});
        p.drawPolyline(hill);
        return;
    }
    // Cover: scale to fill the box, crop the overflow around the centre.
    const QSizeF scaled = QSizeF(picture_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    // A 512 by 256 picture in a 100 by 100 box is scaled to 200 by 100 and starts at x = -50,
    // losing 50 on either side.
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    p.setClipRect(rect());
    p.drawImage(target, picture_);
}

/*
 * Loads the menu cards' photos from disk or the network, decodes them on a worker and keeps each
 * at the exact size asked for. photo() answers from images_; on a first miss it starts load(),
 * which moves the key from loading_ to images_ or failed_ and then emits photoReady, so the card
 * asks again. Nothing here takes a key out of failed_, so a photo that failed is not tried again
 * by this object.
 */
#include "features/menu/card_photo_cache.h"

#include "core/utils/background_worker.h"
#include "features/menu/menu_log.h"
#include "features/menu/menu_photos.h"
#include "features/menu/menu_screen_model.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace features::menu {

CardPhotoCache::CardPhotoCache(QObject *parent) : QObject(parent) {}

// A 160 by 120 card gives "160x120|<path>", so one photo shown in two sizes is loaded and kept
// twice. The path goes in last, so a "%1" inside it is not taken for a placeholder.
QString CardPhotoCache::keyOf(const QString &path, QSize size) {
    return QStringLiteral("%1x%2|%3").arg(size.width()).arg(size.height()).arg(path);
}

const QImage *CardPhotoCache::photo(const QString &path, QSize size) {
    const QString key = keyOf(path, size);
    const auto it = images_.constFind(key);
    // The pointer leads into images_ and holds only until the hash changes: use it at once, do not
    // store it.
    if (it != images_.constEnd()) return &*it;
    if (!loading_.contains(key) && !failed_.contains(key)) {
        // Marked before load(), because a file that cannot be opened is finished, photoReady
        // included, within that call; marked afterwards, its key would stay in loading_ for good.
        loading_.insert(key);
        load(path, size);
    }
    return nullptr;
}

bool CardPhotoCache::failed(const QString &path, QSize size) const {
    return failed_.contains(keyOf(path, size));
}

QImage CardPhotoCache::coverImage(const QByteArray &bytes, QSize size) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMiB);
    // Turns the picture as its orientation data says; without it such photos would lie on their
    // side.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || size.isEmpty()) return {};
    // The scaled image covers both sides and the overhang is cut evenly: 400x300 for a 160x160
    // card becomes 213x160, and the crop starts at x = 26.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                     size.height());
    // The card's rounded top corners are cut out here once, so painting needs no clip.
    QImage cover = scaled.copy(crop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size.width(), size.height() + kCornerRadius * 2), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, Qt::black);
    painter.end();
    return cover;
}

void CardPhotoCache::load(QString path, QSize size) {
    // The lambda captures nothing: a coroutine keeps its parameters across a suspension, while
    // captures would go with the temporary lambda. The QPointer shows after each wait whether the
    // cache still exists.
    [](QPointer<CardPhotoCache> self, QString path, QSize size) -> QCoro::Task<> {
        const QString key = keyOf(path, size);
        QImage image;
        try {
            QByteArray bytes;
            if (isNetworkPath(path)) {
                if (!self->network_) self->network_ = new QNetworkAccessManager(self);
                QNetworkReply *reply = self->network_->get(QNetworkRequest(QUrl(path)));
                co_await reply;
                if (!self) {
                    reply->deleteLater();
                    co_return;
                }
                // On an error or an oversized reply bytes stays empty, decoding is skipped and the
                // key ends in failed_.
                if (reply->error() == QNetworkReply::NoError && reply->size() <= kMaxDownloadBytes)
                    bytes = reply->readAll();
                reply->deleteLater();
            } else {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
            }
            if (!bytes.isEmpty()) {
                auto decoding = offMain([bytes, size] { return coverImage(bytes, size); });
                image = co_await decoding;
            }
        } catch (const std::exception &e) {
            menuLog(QStringLiteral("card photo: %1").arg(QString::fromUtf8(e.what())));
        }
        // An exception arrives here too, with a null image, so the key still leaves loading_.
        if (!self) co_return;
        self->loading_.remove(key);
        if (image.isNull()) {
            self->failed_.insert(key);
        } else {
            self->images_.insert(key, std::move(image));
        }
        // Sent on failure as well, and without the size: a listener asks photo() or failed() for
        // its own size.
        emit self->photoReady(path);
    }(QPointer<CardPhotoCache>(this), std::move(path), size);
}

}  // namespace features::menu

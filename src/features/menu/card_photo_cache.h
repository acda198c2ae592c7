#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

class QNetworkAccessManager;

namespace features::menu {

// The menu cards' photos, decoded off the user-interface thread and kept at card size, so a
// card paints its photo without decoding. Local files and web addresses alike.
class CardPhotoCache : public QObject {
    Q_OBJECT
public:
    // The cards' corner radius: the photos' top corners are rounded to it.
    static constexpr int kCornerRadius = 16;
    // Downloads above this are refused.
    static constexpr qint64 kMaxDownloadBytes = 8 * 1024 * 1024;

    explicit CardPhotoCache(QObject *parent = nullptr);

    // The photo at `size` (cropped to cover it), or nullptr while it loads or when it cannot
    // be had; the first ask starts the load.
    const QImage *photo(const QString &path, QSize size);
    bool failed(const QString &path, QSize size) const;
    int cached() const { return int(images_.size()); }

    // Decodes and crops to cover `size`, top corners rounded; a null image for bytes that are no picture.
    static QImage coverImage(const QByteArray &bytes, QSize size);

signals:
    void photoReady(const QString &path);

private:
    static QString keyOf(const QString &path, QSize size);
    void load(QString path, QSize size);

    QNetworkAccessManager *network_ = nullptr;
    QHash<QString, QImage> images_;
    QSet<QString> loading_;
    QSet<QString> failed_;
};

}  // namespace features::menu

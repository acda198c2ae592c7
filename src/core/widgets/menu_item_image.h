#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

// A menu picture filling its box (cropped to cover it). No path, or a local file that does not
// exist, takes no space; while a picture loads, or when it cannot be had, a placeholder shows.
// Pictures are decoded off the user-interface thread at a width of 512 pixels and kept in a
// shared memory for the run.
class MenuItemImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDecodeWidth = 512;
    // Downloads and pictures beyond these are refused before decoding.
    static constexpr qint64 kMaxDownloadBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxSourcePixels = 40'000'000;

    MenuItemImage(const QString &imagePath, int width, int height, QWidget *parent = nullptr);

    // A present path beginning with "http://" or "https://".
    static bool isNetwork(const QString &path);
    // The picture scaled to kDecodeWidth wide; a null image when it cannot be decoded or is
    // beyond the bounds above.
    static QImage decode(const QByteArray &bytes);
    static QImage decodeFile(const QString &path);

    bool showsPlaceholder() const { return picture_.isNull() && !empty_; }
    bool isEmpty() const { return empty_; }
    bool isLoading() const { return loading_; }
    const QImage &picture() const { return picture_; }

signals:
    void loaded();  // the picture is shown, or the placeholder for good

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> load();

    QString path_;
    QImage picture_;
    bool empty_ = false;
    bool loading_ = false;
};

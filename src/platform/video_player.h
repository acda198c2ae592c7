#pragma once

// Playing one network video (MP4) in a widget: it starts at once, does not loop, and carries
// play/pause and a progress bar. Behind an interface so tests and headless runs use a fake.

#include <QColor>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace platform {

class VideoPlayer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Starts loading `url`; ends in exactly one of ready or failed.
    virtual void load(const QUrl &url) = 0;
    // Stops playback and lets go of the media; the widget then shows nothing.
    virtual void release() = 0;

signals:
    // The video plays; its width over height (above 0).
    void ready(double aspectRatio);
    void failed(const QString &reason);
};

// The accent colour of the progress bar's played part and handle.
using VideoPlayerFactory = std::function<VideoPlayer *(QWidget *parent, QColor accent)>;

// A player from the factory set by tests, else Qt Multimedia's (which fails at once without a
// media backend or a screen to show video on).
VideoPlayer *makeVideoPlayer(QWidget *parent, QColor accent);
// An empty factory restores Qt Multimedia's.
void setVideoPlayerFactory(VideoPlayerFactory factory);

}  // namespace platform

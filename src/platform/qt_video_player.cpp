/*
 * Plays a video in a widget with a play button and a seek slider, built on QMediaPlayer. The
 * constructor makes only the controls; load creates the player, wires its signals and sets the
 * source. The first decisive signal goes to finish, which emits ready with the aspect ratio or
 * failed with a reason. release drops the player while the controls stay. A factory can replace
 * the whole widget.
 */
#include "platform/video_player.h"

#include <QAudioOutput>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace platform {

namespace {

// Empty until one is set, in which case makeVideoPlayer builds the Qt player.
VideoPlayerFactory &factory() {
    static VideoPlayerFactory f;
    return f;
}

// Without a real screen there is nothing to draw the frames on.
bool hasVideoOutput() {
    const QString platformName = QGuiApplication::platformName();
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

class QtVideoPlayer final : public VideoPlayer {
    Q_OBJECT
public:
    QtVideoPlayer(QWidget *parent, const QColor &accent) : VideoPlayer(parent) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        video_ = new QVideoWidget(this);
        video_->setObjectName(QStringLiteral("videoPlayer.video"));
        column->addWidget(video_, 1);
        auto *controls = new QHBoxLayout;
        controls->setContentsMargins(8, 0, 8, 4);
        playPause_ = new QToolButton(this);
        playPause_->setObjectName(QStringLiteral("videoPlayer.playPause"));
        playPause_->setMinimumSize(44, 44);
        controls->addWidget(playPause_);
        progress_ = new QSlider(Qt::Horizontal, this);
        progress_->setObjectName(QStringLiteral("videoPlayer.progress"));
        progress_->setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal { background: %1; }"
                                                "QSlider::handle:horizontal { background: %1; width: 14px;"
                                                " margin: -5px 0; border-radius: 7px; }")
                                     .arg(accent.name()));
        controls->addWidget(progress_, 1);
        column->addLayout(controls);
        // The controls exist before load and after release, so each handler checks for a player
        // first.
        connect(playPause_, &QToolButton::clicked, this, [this] {
            if (!player_) return;
            if (player_->playbackState() == QMediaPlayer::PlayingState)
                player_->pause();
            else
                player_->play();
        });
        // sliderMoved fires for the user's drags only, so the setValue calls that follow playback
        // do not seek the player again.
        connect(progress_, &QSlider::sliderMoved, this, [this](int ms) {
            if (player_) player_->setPosition(ms);
        });
        showPlaying(false);
    }

    // Releasing here, while the controls still exist, matters because stopping the player can call
    // back into showPlaying.
    ~QtVideoPlayer() override { release(); }

    void load(const QUrl &url) override {
        if (!hasVideoOutput()) return failLater(QStringLiteral("no screen to show video on"));
        player_ = new QMediaPlayer(this);
        if (!player_->isAvailable()) return failLater(QStringLiteral("no media backend"));
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
        player_->setVideoOutput(video_);
        player_->setLoops(1);
        connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
            finish(false, text);
        });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) finish(false, QStringLiteral("the video cannot be played"));
            // The first of these statuses starts playback. Later ones must not, or a video the
            // user paused would start again after buffering, so play comes before finish sets
            // settled_.
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
                if (!settled_) player_->play();
                finish(true, {});
            }
        });
        // The slider counts in milliseconds, so its value can go to setPosition unchanged.
        connect(player_, &QMediaPlayer::durationChanged, progress_, [this](qint64 ms) { progress_->setRange(0, int(ms)); });
        connect(player_, &QMediaPlayer::positionChanged, progress_, [this](qint64 ms) {
            // While the user holds the handle, playback must not pull it away.
            if (!progress_->isSliderDown()) progress_->setValue(int(ms));
        });
        connect(player_, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState s) { showPlaying(s == QMediaPlayer::PlayingState); });
        player_->setSource(url);
    }

    // Can be called repeatedly: without a player it returns at once. deleteLater is needed because
    // finish may call this from inside one of the player's own signals.
    void release() override {
        if (!player_) return;
        player_->stop();
        player_->setSource(QUrl());
        player_->deleteLater();
        player_ = nullptr;
    }

private:
    void showPlaying(bool playing) {
        playPause_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        playPause_->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    }

    // Goes through the event loop, so failed is emitted after load has returned and a caller may
    // still connect in between. With this as context, the timer is dropped if the widget goes
    // first.
    void failLater(const QString &reason) {
        QTimer::singleShot(0, this, [this, reason] { finish(false, reason); });
    }

    // The first outcome wins, so ready and failed together are emitted at most once. An error that
    // arrives after ready is ignored here.
    void finish(bool ok, const QString &reason) {
        if (settled_) return;
        settled_ = true;
        if (!ok) {
            release();
            emit failed(reason);
            return;
        }
        const QSize size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
        // Width over height: 1920 by 1080 gives about 1.78. A missing resolution reads as an
        // invalid size and falls back to 16:9.
        emit ready(size.width() > 0 && size.height() > 0 ? double(size.width()) / size.height() : 16.0 / 9.0);
    }

    QVideoWidget *video_;
    QToolButton *playPause_;
    QSlider *progress_;
    // Null before load and after release.
    QPointer<QMediaPlayer> player_;
    QAudioOutput *audio_ = nullptr;
    bool settled_ = false;
};

}  // namespace

VideoPlayer *makeVideoPlayer(QWidget *parent, QColor accent) {
    if (factory()) return factory()(parent, accent);
    return new QtVideoPlayer(parent, accent);
}

void setVideoPlayerFactory(VideoPlayerFactory f) {
    factory() = std::move(f);
}

}  // namespace platform

#include "qt_video_player.moc"

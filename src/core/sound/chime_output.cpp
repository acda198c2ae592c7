/*
 * Plays the chime through one lazily made media player, shared by the whole process and reused for
 * each sound.
 */
#include "core/sound/chime_output.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {

class MultimediaChimeOutput final : public ChimeOutput {
public:
    bool hasAudioOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void play(const QString &file) override {
        if (!player_) {
            // Children of the application, so they go with it.
            player_ = new QMediaPlayer(QCoreApplication::instance());
            player_->setAudioOutput(new QAudioOutput(player_));
        }
        const QUrl source = QUrl::fromLocalFile(file);
        if (player_->source() != source) player_->setSource(source);
        // play() does not restart a sound already playing, so it is rewound first.
        if (player_->playbackState() == QMediaPlayer::PlayingState) player_->setPosition(0);
        player_->play();  // decoding and output run on the backend's own threads
    }

private:
    // Becomes null when the application deletes the player, so this static object is not left with
    // a dangling pointer.
    QPointer<QMediaPlayer> player_;
};

}  // namespace

ChimeOutput &multimediaChimeOutput() {
    static MultimediaChimeOutput output;
    return output;
}

#include "core/utils/log.h"
#include "platform/voice_recorder.h"

#include <QFile>
#include <QTimer>

namespace platform {

namespace {

// Plays the part of the microphone on a machine without one: a recording made elsewhere is
// "recorded" into the note's file when it stops, with a steady speaking level meanwhile.
class RecordedVoice final : public VoiceRecorderPort {
public:
    explicit RecordedVoice(QString source) : source_(std::move(source)) {
        levelTimer_.setInterval(100);
        connect(&levelTimer_, &QTimer::timeout, this, [this] { emit level(kSpeakingDbfs); });
    }

    QCoro::Task<bool> start(QString path, VoiceRecordingSettings) override {
        if (!QFile::exists(source_)) {
            logLine(QStringLiteral("[Voice] no recording at %1 to stand in for the microphone").arg(source_));
            co_return false;
        }
        path_ = path;
        recording_ = true;
        levelTimer_.start();
        co_return true;
    }

    QCoro::Task<std::optional<QString>> stop() override {
        if (!recording_) co_return std::nullopt;
        recording_ = false;
        levelTimer_.stop();
        QFile::remove(path_);
        if (!QFile::copy(source_, path_)) {
            logLine(QStringLiteral("[Voice] could not copy the stand-in recording to %1").arg(path_));
            co_return std::nullopt;
        }
        co_return std::optional<QString>(path_);
    }

    void cancel() override {
        recording_ = false;
        levelTimer_.stop();
    }

    bool isRecording() const override { return recording_; }

private:
    static constexpr double kSpeakingDbfs = -18;
    QString source_;
    QString path_;
    QTimer levelTimer_;
    bool recording_ = false;
};

}  // namespace

std::unique_ptr<VoiceRecorderPort> makeVoiceRecorder() {
    // A recording named by ZERBANO_VOICE_RECORDING stands in for the microphone (a test run on a
    // machine without one).
    const QString recording = qEnvironmentVariable("ZERBANO_VOICE_RECORDING");
    if (!recording.isEmpty()) return std::make_unique<RecordedVoice>(recording);
    return makeQtVoiceRecorder();
}

}  // namespace platform

/*
 * Records the default microphone to an AAC file and reports its loudness while recording. Two
 * audio paths run side by side: the capture session feeds the recorder that writes the file, and a
 * separate QAudioSource supplies samples that a timer turns into level signals. start sets up
 * both, stop waits for the file to be complete and returns its path, and cancel ends both without
 * waiting. recording_ is the state callers see.
 */
#include "core/utils/log.h"
#include "platform/signal_wait.h"
#include "platform/voice_recorder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace platform {

namespace {

const QString kTag = QStringLiteral("[Voice]");
constexpr int64_t kStopWaitMs = 5'000;

// Peak level of 16-bit samples in dBFS; -100 for silence.
double peakDbfs(const QByteArray &bytes) {
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    // The integer division drops an odd trailing byte.
    const qsizetype count = bytes.size() / qsizetype(sizeof(qint16));
    int peak = 0;
    // Widening to int first lets -32768 become 32768, which does not fit in qint16.
    for (qsizetype i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    if (peak == 0) return -100.0;
    // 32768 is full scale: a peak of 16384 gives about -6 dBFS, and a peak of 1 about -90.
    return 20.0 * std::log10(double(peak) / 32768.0);
}

class QtVoiceRecorder final : public VoiceRecorderPort {
public:
    QtVoiceRecorder() {
        session_.setRecorder(&recorder_);
        levelTimer_.setInterval(100);
        connect(&levelTimer_, &QTimer::timeout, this, [this] { sampleLevel(); });
        connect(&recorder_, &QMediaRecorder::errorOccurred, this,
                [](QMediaRecorder::Error, const QString &text) { logLine(kTag + QStringLiteral(" recorder: ") + text); });
    }

    QCoro::Task<bool> start(QString path, VoiceRecordingSettings settings) override {
        // A second start leaves the running recording alone; the new path and settings are
        // ignored.
        if (recording_) co_return true;
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            logLine(kTag + QStringLiteral(" no audio input device"));
            co_return false;
        }
        // The session holds only a pointer, so input_ owns the object and the session is detached
        // before each reset.
        input_ = std::make_unique<QAudioInput>(device);
        session_.setAudioInput(input_.get());
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        recorder_.setMediaFormat(format);
        recorder_.setQuality(QMediaRecorder::NormalQuality);
        recorder_.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        recorder_.setAudioBitRate(settings.bitRate);
        recorder_.setAudioSampleRate(settings.sampleRate);
        recorder_.setAudioChannelCount(settings.channels);
        recorder_.setOutputLocation(QUrl::fromLocalFile(path));
        recorder_.record();
        // record() returns nothing, so the state shows whether it started; on failure the input is
        // detached again.
        if (recorder_.recorderState() != QMediaRecorder::RecordingState) {
            // Some backends take the settings only as a wish: say what they chose.
            logLine(QStringLiteral("%1 recorder did not start (%2)").arg(kTag, recorder_.errorString()));
            session_.setAudioInput(nullptr);
            input_.reset();
            co_return false;
        }
        if (recorder_.audioSampleRate() != settings.sampleRate || recorder_.audioBitRate() != settings.bitRate) {
            logLine(QStringLiteral("%1 recording at %2 Hz, %3 bit/s").arg(kTag).arg(recorder_.audioSampleRate()).arg(
                recorder_.audioBitRate()));
        }
        recording_ = true;
        startLevels(device, settings);
        co_return true;
    }

    QCoro::Task<std::optional<QString>> stop() override {
        if (!recording_) co_return std::nullopt;
        stopLevels();
        // Cleared before the first co_await, so a second stop during the wait returns nullopt at
        // once.
        recording_ = false;
        // The recorder may be destroyed during the wait, so members are touched only after
        // checking this pointer.
        QPointer<QtVoiceRecorder> self(this);
        if (recorder_.recorderState() != QMediaRecorder::StoppedState) {
            // The file is complete only once the recorder reports it stopped.
            recorder_.stop();
            while (recorder_.recorderState() != QMediaRecorder::StoppedState) {
                SignalWait stopped(&recorder_, kStopWaitMs);
                stopped.on(&recorder_, &QMediaRecorder::recorderStateChanged);
                // Each state change wakes the wait and the loop reads the state again, with 5 s
                // for each wait. A timeout leaves the loop, and the path is still returned.
                if (!co_await stopped.wait()) break;
                if (!self) co_return std::nullopt;
            }
        }
        // Also covers the timeout exit above, which leaves the loop without checking.
        if (!self) co_return std::nullopt;
        session_.setAudioInput(nullptr);
        input_.reset();
        // The recorder's own location is used, as it may differ from the path requested.
        const QUrl location = recorder_.actualLocation();
        if (location.isLocalFile()) co_return location.toLocalFile();
        co_return std::nullopt;
    }

    // Does not wait for the recorder to finish and does not delete the file.
    void cancel() override {
        stopLevels();
        recording_ = false;
        recorder_.stop();
        session_.setAudioInput(nullptr);
        input_.reset();
    }

    bool isRecording() const override { return recording_; }

private:
    void startLevels(const QAudioDevice &device, const VoiceRecordingSettings &settings) {
        QAudioFormat format;
        format.setSampleRate(settings.sampleRate);
        // Mono 16-bit whatever the recording's channel count, because peakDbfs reads the bytes as
        // qint16.
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        levels_ = std::make_unique<QAudioSource>(device, format);
        // The device returned belongs to levels_, so stopLevels clears this pointer together with
        // it.
        levelInput_ = levels_->start();
        levelTimer_.start();
    }
    void stopLevels() {
        levelTimer_.stop();
        if (levels_) levels_->stop();
        levels_.reset();
        levelInput_ = nullptr;
    }
    void sampleLevel() {
        if (!levelInput_) return;
        // Takes everything buffered since the last tick, so a level covers roughly 100 ms; a tick
        // without data emits nothing.
        const QByteArray bytes = levelInput_->readAll();
        if (!bytes.isEmpty()) emit level(peakDbfs(bytes));
    }

    QMediaCaptureSession session_;
    QMediaRecorder recorder_;
    std::unique_ptr<QAudioInput> input_;
    std::unique_ptr<QAudioSource> levels_;
    QIODevice *levelInput_ = nullptr;
    QTimer levelTimer_;
    bool recording_ = false;
};

}  // namespace

std::unique_ptr<VoiceRecorderPort> makeQtVoiceRecorder() {
    return std::make_unique<QtVoiceRecorder>();
}

// Has to run before Qt Multimedia is first used, since the backend is chosen then. A value already
// set in the environment wins.
void chooseMediaBackend() {
    // GStreamer on Debian 12 has no AAC encoder for .m4a; FFmpeg has.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

}  // namespace platform

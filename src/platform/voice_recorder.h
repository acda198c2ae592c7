#pragma once

// Recording a short voice note from the default microphone into an .m4a file (AAC), with the
// input level reported every 100 ms while it records. Behind an interface so tests use a fake.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

enum class MicPermission { granted, denied, permanentlyDenied };

// The system's answer to "may this application use the microphone?".
class MicrophonePermission {
public:
    virtual ~MicrophonePermission() = default;
    virtual QCoro::Task<MicPermission> request() = 0;
    // Opens the system's settings page of this application; false when there is none.
    virtual bool openSettings() = 0;
};

// A desktop asks nobody: always granted, and it has no settings page to open.
class DesktopMicrophonePermission final : public MicrophonePermission {
public:
    QCoro::Task<MicPermission> request() override { co_return MicPermission::granted; }
    bool openSettings() override { return false; }
};

struct VoiceRecordingSettings {
    int bitRate = 64'000;
    int sampleRate = 22'050;
    int channels = 1;
};

class VoiceRecorderPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts writing to `path`; false at once without an input device or when the recorder
    // refuses (nothing is recording then).
    virtual QCoro::Task<bool> start(QString path, VoiceRecordingSettings settings) = 0;
    // Answers once the recorder has stopped and the file is complete: its path, or none.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Stops without waiting for the file.
    virtual void cancel() = 0;
    virtual bool isRecording() const = 0;

signals:
    // The input level in dBFS (0 at full scale), every 100 ms while recording.
    void level(double dbfs);
};

// The Qt Multimedia recorder (MPEG-4 audio with AAC).
std::unique_ptr<VoiceRecorderPort> makeQtVoiceRecorder();
// The recorder of this run: Qt Multimedia's, or the recording that ZERBANO_VOICE_RECORDING names
// copied in when a note stops (a machine without a microphone).
std::unique_ptr<VoiceRecorderPort> makeVoiceRecorder();
// Picks the media backend that can write AAC into .m4a (FFmpeg) unless QT_MEDIA_BACKEND is
// already set; call before anything of Qt Multimedia is used.
void chooseMediaBackend();

}  // namespace platform

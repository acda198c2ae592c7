#pragma once

// The voice tab's state machine without its widgets: the microphone permission, recording,
// the kept note, discards, flashes and the hand-over to the cart review. Timing runs on the
// injectable clock.

#include "core/state/state_fwd.h"
#include "core/utils/clock.h"
#include "platform/voice_recorder.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace features::waiter_tablet {

class VoiceAudioRecorder;

enum class RecState { idle, recording, ready };

struct VoiceTabServices {
    std::shared_ptr<VoiceAudioRecorder> recorder;
    std::shared_ptr<platform::MicrophonePermission> permission;
    // Opens a local file with the system's application; false when it could not.
    std::function<bool(const QString &path)> openFile;
};

inline const QString kStartFailed = QStringLiteral("Could not start recording. Check mic permission.");
inline const QString kTooShort = QStringLiteral("Too short — speak a little longer.");
inline const QString kKept = QStringLiteral("Voice note saved. Will send with your next order.");
inline const QString kCancelled = QStringLiteral("Recording cancelled.");
inline const QString kDiscarded = QStringLiteral("Voice note discarded.");
inline const QString kPreviewFailed = QStringLiteral("Could not open preview.");
inline const QString kPermanentlyDenied = QStringLiteral("Microphone permission denied. Open Settings to enable it.");
inline const QString kDenied = QStringLiteral("Microphone permission is required to record voice notes.");
inline constexpr int64_t kMinimumRecordingMs = 400;
inline constexpr int64_t kFlashMs = 3'000;
inline constexpr int64_t kElapsedTickMs = 500;

class VoiceTabController : public QObject {
    Q_OBJECT
public:
    VoiceTabController(state::ProviderContainer &container, VoiceTabServices services, QObject *parent = nullptr);
    ~VoiceTabController() override;

    RecState recState() const { return state_; }
    // None until the permission answered.
    std::optional<bool> micGranted() const { return micGranted_; }
    const std::optional<QString> &error() const { return error_; }
    // The flash without its "⚠ " mark, and whether it is an error.
    const QString &flash() const { return flash_; }
    bool flashIsError() const { return flashError_; }
    int64_t elapsedMs() const { return elapsedMs_; }
    double levelDb() const { return levelDb_; }
    const std::optional<QString> &readyPath() const { return readyPath_; }
    int64_t readyDurationMs() const { return readyDurationMs_; }
    bool busy() const { return pending_; }
    // The error view shows instead of the recorder.
    bool showsErrorView() const;
    bool offersSettings() const;

    void setActive(bool active);
    void tapMic();
    void longPressMic();
    void discardReady();
    void tryAgain();
    void preview();
    // After the cart review opened from SEND TO KITCHEN has closed.
    void reviewClosed();
    // The screen is going away: a running recording is dropped, a kept one stays.
    void leave();

signals:
    void changed();
    void recordingChanged(bool recording);

private:
    void askPermission(bool again);
    void startRecording();
    void stopRecording();
    void cancelRecording(bool silent);
    void flashOk(const QString &text);
    void flashErr(const QString &text);
    void tick();
    void stopTimers();
    void setEntries(std::optional<QString> path, std::optional<int64_t> ms);

    state::ProviderContainer &container_;
    VoiceTabServices services_;
    RecState state_ = RecState::idle;
    bool active_ = false;
    bool pending_ = false;  // a start or stop waits for the recorder
    std::optional<bool> micGranted_;
    std::optional<QString> error_;
    QString flash_;
    bool flashError_ = false;
    int64_t elapsedMs_ = 0;
    double levelDb_ = -60;
    std::optional<QString> readyPath_;
    int64_t readyDurationMs_ = 0;
    Clock::TimerId tickTimer_ = 0;
    Clock::TimerId flashTimer_ = 0;
    QMetaObject::Connection levels_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace features::waiter_tablet

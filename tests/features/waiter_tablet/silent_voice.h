/*
 * Supplies voice tab services built around a recorder port that refuses to start, returns no file
 * on stop and reports that it is not recording, so a screen can be created without audio hardware.
 */
#pragma once

// The voice tab's services for tests of other screens: a microphone that never records.

#include "features/waiter_tablet/order/voice_tab_controller.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"
#include "platform/voice_recorder.h"

#include <QDir>

#include <memory>
#include <optional>

namespace waiter_tablet_testing {

class SilentRecorder final : public platform::VoiceRecorderPort {
public:
    QCoro::Task<bool> start(QString, platform::VoiceRecordingSettings) override { co_return false; }
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
    void cancel() override {}
    bool isRecording() const override { return false; }
};

// Each call creates its own recorder and permission object, so screens given separate results
// share no state. The recorder wrapper owns the silent port.
inline features::waiter_tablet::VoiceTabServices silentVoiceServices() {
    features::waiter_tablet::VoiceTabServices services;
    services.recorder = std::make_shared<features::waiter_tablet::VoiceAudioRecorder>(
        std::make_unique<SilentRecorder>(), QDir::tempPath());
    services.permission = std::make_shared<platform::DesktopMicrophonePermission>();
    return services;
}

}  // namespace waiter_tablet_testing

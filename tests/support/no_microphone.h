#pragma once

// A voice recorder on a device without a microphone: it never starts.

#include "platform/voice_recorder.h"

namespace testing_support {

class NoMicrophone final : public platform::VoiceRecorderPort {
public:
    QCoro::Task<bool> start(QString, platform::VoiceRecordingSettings) override { co_return false; }
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
    void cancel() override {}
    bool isRecording() const override { return false; }
};

}  // namespace testing_support

#pragma once

// The tablet's one voice recorder: a recording goes to "<temp>/waiter_voice_<epoch ms>.m4a";
// its duration is the clock's time between start and stop.

#include "core/utils/result.h"
#include "platform/voice_recorder.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace features::waiter_tablet {

struct VoiceRecordingResult {
    int64_t durationMs = 0;
    QString path;
};

class VoiceAudioRecorder {
public:
    VoiceAudioRecorder(std::unique_ptr<platform::VoiceRecorderPort> port, QString temporaryFolder);

    // Done when a recording runs afterwards (also when one already ran).
    QCoro::Task<utils::Result<>> start();
    // None when nothing recorded or the recorder gave no file.
    QCoro::Task<std::optional<VoiceRecordingResult>> stop();
    // Stops without keeping anything; the file is deleted.
    void cancel();
    bool isRecording() const { return recording_; }
    int64_t currentDurationMs() const;
    platform::VoiceRecorderPort &port() { return *port_; }

    // Deletes the file when it exists; errors are ignored.
    static void deleteLocalFile(const QString &path);

private:
    std::unique_ptr<platform::VoiceRecorderPort> port_;
    QString folder_;
    std::optional<QString> currentPath_;
    std::optional<int64_t> startedAtMs_;
    bool recording_ = false;
};

}  // namespace features::waiter_tablet

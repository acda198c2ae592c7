/*
 * Wraps the platform recorder in a small state machine around `recording_`, `startedAtMs_` and
 * `currentPath_`. start() sets the flag and path before it waits and the start time only after the
 * recorder agreed; stop() and currentDurationMs() need both flag and start time. Exceptions from
 * the recorder's start, stop and cancel are logged here and do not reach the caller.
 */
#include "features/waiter_tablet/taking/voice_audio_recorder.h"

#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "features/waiter_tablet/taking/waiter_tablet_log.h"

#include <QFile>

namespace features::waiter_tablet {

namespace {
int64_t nowMs() {
    return DateTime::now().millisecondsSinceEpoch();
}

utils::Failure notStarted(QString cause) {
    return {QStringLiteral("Could not start recording."), std::move(cause)};
}
}  // namespace

VoiceAudioRecorder::VoiceAudioRecorder(std::unique_ptr<platform::VoiceRecorderPort> port, QString temporaryFolder)
    : port_(std::move(port)), folder_(std::move(temporaryFolder)) {}

QCoro::Task<utils::Result<>> VoiceAudioRecorder::start() {
    // A repeated start succeeds without touching the running recording or its path.
    if (recording_) co_return utils::Result<>();
    const QString path = QStringLiteral("%1/waiter_voice_%2.m4a").arg(folder_).arg(nowMs());
    currentPath_ = path;
    recording_ = true;  // claimed before the wait, so a second start finds it taken
    // This failure stands when the recorder answers false without throwing; an exception replaces
    // it with its own cause.
    utils::Result<> started = notStarted(QStringLiteral("the recorder refused"));
    try {
        auto starting = port_->start(path, platform::VoiceRecordingSettings{});
        if (co_await starting) started = utils::Result<>();
    } catch (...) {
        started = notStarted(utils::currentCause());
        waiterTabletLog(QStringLiteral("voice recorder did not start: %1").arg(started.failure().cause));
    }
    if (!started) {
        // Undoes the claim made before the wait, so that another start can try again.
        recording_ = false;
        currentPath_.reset();
        co_return started;
    }
    // Taken after the wait, so the time the recorder needs to start is not counted in the
    // duration.
    startedAtMs_ = nowMs();
    co_return started;
}

QCoro::Task<std::optional<VoiceRecordingResult>> VoiceAudioRecorder::stop() {
    if (!recording_ || !startedAtMs_) co_return std::nullopt;
    // Clamped because the wall clock can be set back during a recording, which would give a
    // negative length.
    const int64_t duration = std::max<int64_t>(0, nowMs() - *startedAtMs_);
    // Cleared before the wait, so a second stop() in the meantime returns none and does not stop
    // the recorder twice.
    recording_ = false;
    startedAtMs_.reset();
    std::optional<QString> answer;
    try {
        auto stopping = port_->stop();
        answer = co_await stopping;
    } catch (...) {
        waiterTabletLog(QStringLiteral("voice recorder did not stop: %1").arg(utils::currentCause()));
        co_return std::nullopt;
    }
    // The recorder's own path wins; the requested one is used when it names none. `currentPath_`
    // stays set after a stop, so a later cancel() deletes the file at that path, until the next
    // start replaces it.
    const std::optional<QString> path = answer ? answer : currentPath_;
    if (!path) co_return std::nullopt;
    co_return VoiceRecordingResult{duration, *path};
}

void VoiceAudioRecorder::cancel() {
    if (recording_) {
        try {
            port_->cancel();
        } catch (...) {
            waiterTabletLog(QStringLiteral("voice recorder did not cancel: %1").arg(utils::currentCause()));
        }
    }
    // The state is reset and the file deleted even when the recorder threw, or when nothing was
    // recording.
    recording_ = false;
    startedAtMs_.reset();
    if (currentPath_) {
        deleteLocalFile(*currentPath_);
        currentPath_.reset();
    }
}

int64_t VoiceAudioRecorder::currentDurationMs() const {
    // Zero while the recorder is still starting, since the start time is not set yet.
    if (!recording_ || !startedAtMs_) return 0;
    return std::max<int64_t>(0, nowMs() - *startedAtMs_);
}

void VoiceAudioRecorder::deleteLocalFile(const QString &path) {
    if (!path.isEmpty() && QFile::exists(path)) QFile::remove(path);
}

}  // namespace features::waiter_tablet

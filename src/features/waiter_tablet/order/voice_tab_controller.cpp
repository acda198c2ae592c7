/*
 * Runs the voice tab's recording as a state machine: idle, recording, ready. Starting and stopping
 * are coroutines that wait for the recorder, and pending_ blocks further taps until they answer. A
 * finished note goes into the two cart providers as well as into the controller's own copy, and
 * both must be cleared together when its file is deleted. Each coroutine checks alive_ after its
 * wait, before it touches the controller. Views redraw on changed().
 */
#include "features/waiter_tablet/order/voice_tab_controller.h"

#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"

namespace features::waiter_tablet {

VoiceTabController::VoiceTabController(state::ProviderContainer &container, VoiceTabServices services, QObject *parent)
    : QObject(parent), container_(container), services_(std::move(services)) {
    askPermission(false);
}

// Coroutines may still wait on the recorder, which the services share, so the flag goes down first
// and the timers that captured this are cancelled.
VoiceTabController::~VoiceTabController() {
    *alive_ = false;
    stopTimers();
    if (flashTimer_) Clock::instance().cancel(flashTimer_);
    if (state_ == RecState::recording && services_.recorder) services_.recorder->cancel();
}

// An unanswered permission is no error: the recorder view shows until the answer is a refusal.
bool VoiceTabController::showsErrorView() const {
    return error_.has_value() || (micGranted_ && !*micGranted_);
}

// Matches the message text: kPermanentlyDenied contains "Settings", kDenied does not. Rewording
// either one can change whether the button shows.
bool VoiceTabController::offersSettings() const {
    return error_ && error_->contains(QLatin1String("settings"), Qt::CaseInsensitive);
}

void VoiceTabController::askPermission(bool again) {
    std::weak_ptr<bool> alive = alive_;
    // The coroutine gets its state as parameters, which are copied into its frame. Captures would
    // die with the temporary lambda while the coroutine still waits.
    async::fireAndForget(
        [](VoiceTabController *self, std::weak_ptr<bool> alive,
           std::shared_ptr<platform::MicrophonePermission> permission, bool again) -> QCoro::Task<> {
            auto asking = permission->request();
            const platform::MicPermission answer = co_await asking;
            if (alive.expired() || !*alive.lock()) co_return;
            self->micGranted_ = answer == platform::MicPermission::granted;
            // A refusal after "Try again" keeps the plain message.
            if (again) {
            } else if (answer == platform::MicPermission::permanentlyDenied) {
                self->error_ = kPermanentlyDenied;
            } else if (answer == platform::MicPermission::denied) {
                self->error_ = kDenied;
            }
            emit self->changed();
            // The tab may have been opened before the answer came, when setActive() could not
            // start yet.
            if (*self->micGranted_ && self->active_) self->startRecording();
        }(this, alive, services_.permission, again),
        QStringLiteral("Waiter"));
}

void VoiceTabController::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) {
        if (micGranted_.value_or(false) && state_ == RecState::idle) startRecording();
    } else if (state_ == RecState::recording) {
        cancelRecording(true);
    }
}

void VoiceTabController::startRecording() {
    // Also covers the automatic starts, which do not pass through tapMic().
    if (!micGranted_.value_or(false) || state_ != RecState::idle || pending_) return;
    pending_ = true;
    if (readyPath_) {
        VoiceAudioRecorder::deleteLocalFile(*readyPath_);
        readyPath_.reset();
    }
    // The providers can still hold a note that an earlier controller kept, so it is removed here
    // even when readyPath_ is empty.
    if (const auto &kept = container_.read(voiceRecordingPathProvider)) {
        VoiceAudioRecorder::deleteLocalFile(*kept);
        setEntries(std::nullopt, std::nullopt);
    }
    emit changed();
    std::weak_ptr<bool> alive = alive_;
    async::fireAndForget(
        [](VoiceTabController *self, std::weak_ptr<bool> alive,
           std::shared_ptr<VoiceAudioRecorder> recorder) -> QCoro::Task<> {
            auto starting = recorder->start();
            const auto started = co_await starting;
            if (alive.expired() || !*alive.lock()) {
                // The tab is gone but the recorder runs on, so it has to be stopped here.
                if (started) recorder->cancel();
                co_return;
            }
            self->pending_ = false;
            if (!started) {
                self->flashErr(kStartFailed);
                co_return;
            }
            if (!self->active_) {
                // Left the tab while the recorder was starting.
                recorder->cancel();
                emit self->changed();
                co_return;
            }
            self->state_ = RecState::recording;
            self->elapsedMs_ = 0;
            self->levelDb_ = -60;
            emit self->recordingChanged(true);
            self->tickTimer_ = Clock::instance().schedule(kElapsedTickMs, [self] { self->tick(); });
            // The recorder outlives a single recording, so the connection is stored for
            // stopTimers() to cut. Otherwise each new recording would add another listener.
            self->levels_ = connect(&recorder->port(), &platform::VoiceRecorderPort::level, self,
                                    [self](double dbfs) {
                                        self->levelDb_ = dbfs;
                                        emit self->changed();
                                    });
            emit self->changed();
        }(this, alive, services_.recorder),
        QStringLiteral("Waiter"));
}

void VoiceTabController::tick() {
    // The timer has fired, so its id is spent. tick() then schedules the next one itself, as long
    // as the recording lasts.
    tickTimer_ = 0;
    if (state_ != RecState::recording) return;
    elapsedMs_ = services_.recorder->currentDurationMs();
    emit changed();
    tickTimer_ = Clock::instance().schedule(kElapsedTickMs, [this] { tick(); });
}

void VoiceTabController::stopTimers() {
    if (tickTimer_) Clock::instance().cancel(tickTimer_);
    tickTimer_ = 0;
    disconnect(levels_);
}

void VoiceTabController::stopRecording() {
    if (state_ != RecState::recording || pending_) return;
    haptics::selectionClick();
    stopTimers();
    // state_ stays recording until the recorder answers, so the tab keeps its recording look with
    // the elapsed time frozen.
    pending_ = true;
    std::weak_ptr<bool> alive = alive_;
    async::fireAndForget(
        [](VoiceTabController *self, std::weak_ptr<bool> alive,
           std::shared_ptr<VoiceAudioRecorder> recorder) -> QCoro::Task<> {
            auto stopping = recorder->stop();
            const std::optional<VoiceRecordingResult> result = co_await stopping;
            if (alive.expired() || !*alive.lock()) {
                if (result) VoiceAudioRecorder::deleteLocalFile(result->path);
                co_return;
            }
            self->pending_ = false;
            emit self->recordingChanged(false);
            // A note of 400 ms is kept, one of 399 ms is deleted. No result at all ends in the
            // same "too short" message.
            if (result && result->durationMs >= kMinimumRecordingMs) {
                self->setEntries(result->path, result->durationMs);
                self->state_ = RecState::ready;
                self->readyPath_ = result->path;
                self->readyDurationMs_ = result->durationMs;
                self->flashOk(kKept);
                co_return;
            }
            if (result) VoiceAudioRecorder::deleteLocalFile(result->path);
            self->state_ = RecState::idle;
            self->flashErr(kTooShort);
        }(this, alive, services_.recorder),
        QStringLiteral("Waiter"));
}

// Leaving the tab cancels silently, a long press shows the message. Either way changed() goes out
// once, as flashOk() emits it too.
void VoiceTabController::cancelRecording(bool silent) {
    stopTimers();
    services_.recorder->cancel();
    state_ = RecState::idle;
    elapsedMs_ = 0;
    levelDb_ = -60;
    emit recordingChanged(false);
    if (!silent) {
        flashOk(kCancelled);
    } else {
        emit changed();
    }
}

void VoiceTabController::tapMic() {
    if (pending_) return;  // a start or stop is on its way: one recording at a time
    haptics::selectionClick();
    switch (state_) {
    case RecState::idle: startRecording(); break;
    case RecState::recording: stopRecording(); break;
    case RecState::ready:
        // Has to come first: it sets the state to idle, without which startRecording() returns at
        // once.
        discardReady();
        startRecording();
        break;
    }
}

void VoiceTabController::longPressMic() {
    if (state_ != RecState::recording || pending_) return;
    haptics::heavyImpact();
    cancelRecording(false);
}

void VoiceTabController::discardReady() {
    haptics::mediumImpact();
    if (readyPath_) VoiceAudioRecorder::deleteLocalFile(*readyPath_);
    // Clears the cart's entries along with the file, so the next order does not point at a deleted
    // recording.
    setEntries(std::nullopt, std::nullopt);
    state_ = RecState::idle;
    readyPath_.reset();
    readyDurationMs_ = 0;
    flashOk(kDiscarded);
}

void VoiceTabController::tryAgain() {
    error_.reset();
    emit changed();
    askPermission(true);
}

void VoiceTabController::preview() {
    if (!readyPath_) return;
    haptics::selectionClick();
    if (!services_.openFile || !services_.openFile(*readyPath_)) flashErr(kPreviewFailed);
}

void VoiceTabController::reviewClosed() {
    if (state_ != RecState::ready) return;
    // A path still in the provider means the note was not used up, so it stays ready. When it is
    // gone, only the controller's copy is dropped and the file is left alone.
    if (container_.read(voiceRecordingPathProvider)) return;
    state_ = RecState::idle;
    readyPath_.reset();
    readyDurationMs_ = 0;
    emit changed();
}

void VoiceTabController::leave() {
    stopTimers();
    // A pending start is cancelled too, though the state is still idle then. No signal is emitted
    // here.
    if (state_ == RecState::recording || pending_) services_.recorder->cancel();
    if (state_ == RecState::recording) state_ = RecState::idle;
}

void VoiceTabController::flashOk(const QString &text) {
    flash_ = text;
    flashError_ = false;
    // Without this, a message shown 2 s after another would be cleared by the older timer after 1
    // s instead of 3.
    if (flashTimer_) Clock::instance().cancel(flashTimer_);
    flashTimer_ = Clock::instance().schedule(kFlashMs, [this] {
        flashTimer_ = 0;
        flash_.clear();
        emit changed();
    });
    emit changed();
}

void VoiceTabController::flashErr(const QString &text) {
    // flashOk() resets the error mark, so the mark is set afterwards and changed() is sent a
    // second time.
    flashOk(text);
    flashError_ = true;
    emit changed();
}

void VoiceTabController::setEntries(std::optional<QString> path, std::optional<int64_t> ms) {
    container_.notifier(voiceRecordingPathProvider).setState(std::move(path));
    container_.notifier(voiceRecordingDurationMsProvider).setState(ms);
}

}  // namespace features::waiter_tablet

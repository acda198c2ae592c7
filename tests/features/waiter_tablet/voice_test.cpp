/*
 * Drives the voice-note tab through a fake recorder port, a scripted microphone permission and a
 * manual clock, then checks the tab's formatting helpers and the upload's retry loop. The
 * controller and the upload work in coroutines, so a test acts, drains the event queue and then
 * reads the state; timed steps move on when the test advances the clock. The `Voice` fixture wires
 * the fakes into one controller, while gates freeze a start, a stop or a permission answer so that
 * taps can land in the middle of it. The upload tests swap storage, attaching and deleting for
 * counting lambdas.
 */
#include "cloud/value/error.h"
#include "core/utils/clock.h"
#include "features/waiter_tablet/order/voice_tab_controller.h"
#include "features/waiter_tablet/order/voice_tab_model.h"
#include "features/waiter_tablet/taking/cart_confirm.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"
#include "features/waiter_tablet/taking/voice_upload.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features::waiter_tablet;
using testing_support::drainEvents;
using testing_support::Gate;
using testing_support::runTask;

namespace {

// Writes a small file on start; `hold` keeps start or stop waiting until released.
class FakePort final : public platform::VoiceRecorderPort {
public:
    // Makes start() report failure before it sets `path` or writes a file, as when there is no
    // input device.
    bool refuse = false;
    Gate *holdStart = nullptr;
    Gate *holdStop = nullptr;
    int starts = 0;
    int cancels = 0;
    QString path;

    QCoro::Task<bool> start(QString p, platform::VoiceRecordingSettings settings) override {
        // Counted before the gate, so a test sees the call even while the start is still held or
        // is later refused.
        ++starts;
        EXPECT_EQ(settings.bitRate, 64'000);
        EXPECT_EQ(settings.sampleRate, 22'050);
        EXPECT_EQ(settings.channels, 1);
        if (holdStart) co_await holdStart->wait();
        if (refuse) co_return false;
        path = p;
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        file.write("ftypM4A ");
        recording_ = true;
        co_return true;
    }
    QCoro::Task<std::optional<QString>> stop() override {
        // `recording_` stays true while the gate is closed, so the port still reports a recording
        // during a slow stop.
        if (holdStop) co_await holdStop->wait();
        recording_ = false;
        co_return std::optional<QString>(path);  // a copy: QCoro moves from a returned lvalue of another type
    }
    // Leaves the file on disk. When a test finds the file gone after a cancel, the deletion came
    // from the code under test and not from this fake.
    void cancel() override {
        ++cancels;
        recording_ = false;
    }
    bool isRecording() const override { return recording_; }

private:
    bool recording_ = false;
};

class Permission final : public platform::MicrophonePermission {
public:
    // Answers are used front to back and the last one stays for later requests:
    // {permanentlyDenied, denied} gives permanentlyDenied once, then denied every time. An empty
    // list means granted.
    std::vector<platform::MicPermission> answers;
    Gate *hold = nullptr;
    QCoro::Task<platform::MicPermission> request() override {
        if (hold) co_await hold->wait();
        const auto answer = answers.empty() ? platform::MicPermission::granted : answers.front();
        if (answers.size() > 1) answers.erase(answers.begin());
        co_return answer;
    }
    bool openSettings() override { return true; }
};

struct Voice : ::testing::Test {
    ScopedManualClock clock;
    QTemporaryDir dir;
    // make() passes this pointer to a unique_ptr, so the recorder owns it from then on and the
    // fixture only looks through it. Call make() once per test, since a second call would give the
    // same port two owners.
    FakePort *port = new FakePort;
    std::shared_ptr<Permission> permission = std::make_shared<Permission>();
    std::vector<QString> opened;
    state::ProviderContainer container;
    std::unique_ptr<VoiceTabController> tab;

    // Creating the controller already asks for the permission, and the drain lets the answer
    // arrive. A gate or answers for that first request must therefore be set before make() is
    // called.
    void make() {
        VoiceTabServices services;
        services.recorder = std::make_shared<VoiceAudioRecorder>(std::unique_ptr<platform::VoiceRecorderPort>(port),
                                                                 dir.path());
        services.permission = permission;
        services.openFile = [this](const QString &p) {
            opened.push_back(p);
            return true;
        };
        tab = std::make_unique<VoiceTabController>(container, services);
        drainEvents();
    }
    // Starts from a tab that is not recording: the first tap starts and the second stops. The
    // drain between them lets the recording begin before the clock moves, so `ms` becomes the
    // length of the note.
    void record(int64_t ms) {
        tab->tapMic();
        drainEvents();
        clock->advance(ms);
        tab->tapMic();
        drainEvents();
    }
};

}  // namespace

TEST_F(Voice, ActivationRecordsAndTheFourHundredMillisecondRuleKeepsOrDeletes) {
    make();
    EXPECT_EQ(tab->micGranted(), std::optional<bool>(true));
    tab->setActive(true);
    drainEvents();
    ASSERT_EQ(tab->recState(), RecState::recording) << "activation starts without a tap";
    EXPECT_TRUE(port->path.startsWith(dir.path() + "/waiter_voice_"));
    EXPECT_TRUE(port->path.endsWith(".m4a"));
    // One millisecond under the limit is dropped, while record(400) below lands exactly on it and
    // is kept, so the limit itself counts as long enough.
    clock->advance(399);
    tab->tapMic();
    drainEvents();
    EXPECT_EQ(tab->recState(), RecState::idle);
    EXPECT_EQ(tab->flash(), kTooShort);
    EXPECT_TRUE(tab->flashIsError());
    EXPECT_FALSE(QFile::exists(port->path)) << "a short recording is deleted";
    EXPECT_FALSE(container.read(voiceRecordingPathProvider));

    record(400);
    EXPECT_EQ(tab->recState(), RecState::ready);
    EXPECT_EQ(container.read(voiceRecordingPathProvider), std::optional<QString>(port->path));
    EXPECT_EQ(container.read(voiceRecordingDurationMsProvider), std::optional<int64_t>(400));
    EXPECT_EQ(tab->flash(), kKept);
    clock->advance(kFlashMs);
    EXPECT_TRUE(tab->flash().isEmpty()) << "flashes clear after three seconds";

    // Leaving and coming back leaves the kept note alone.
    tab->setActive(false);
    tab->setActive(true);
    drainEvents();
    EXPECT_EQ(tab->recState(), RecState::ready);
    // One start came from the first activation and one from record(400). The second activation
    // found a ready note and added none.
    EXPECT_EQ(port->starts, 2);
}

TEST_F(Voice, LeavingCancelsSilentlyAndTapsDiscardOrCancel) {
    make();
    tab->setActive(true);
    drainEvents();
    const QString first = port->path;
    // No drain follows, so the state and the file must already be settled when setActive(false)
    // returns.
    tab->setActive(false);
    EXPECT_EQ(tab->recState(), RecState::idle);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(tab->flash().isEmpty()) << "no message when the tab is left";

    tab->setActive(true);
    drainEvents();
    tab->longPressMic();
    EXPECT_EQ(tab->recState(), RecState::idle);
    EXPECT_EQ(tab->flash(), kCancelled);

    // The long press left the tab active but idle, so the first tap inside record() starts a new
    // recording rather than stopping one.
    record(1'500);
    const QString kept = port->path;
    ASSERT_EQ(tab->recState(), RecState::ready);
    tab->preview();
    EXPECT_EQ(opened, std::vector<QString>{kept});
    tab->tapMic();  // on a ready note: discard, then record anew
    drainEvents();
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_EQ(tab->recState(), RecState::recording);
    EXPECT_FALSE(container.read(voiceRecordingPathProvider));
}

TEST_F(Voice, TapsWhileTheRecorderWaitsNeverMakeASecondRecording) {
    Gate start, stop;
    port->holdStart = &start;
    make();
    tab->setActive(true);  // starts, and the recorder takes its time
    // Both taps arrive while start() is still held at the gate. They must neither start a second
    // recording nor stop the one that is on its way.
    tab->tapMic();
    tab->tapMic();
    start.release();
    drainEvents();
    EXPECT_EQ(port->starts, 1);
    ASSERT_EQ(tab->recState(), RecState::recording);
    // Set only now, so that the stop is held and the next tap and the long press fall between
    // recording and ready.
    port->holdStop = &stop;
    clock->advance(2'000);
    tab->tapMic();
    tab->tapMic();
    tab->longPressMic();
    stop.release();
    drainEvents();
    EXPECT_EQ(tab->recState(), RecState::ready) << "the stop in flight keeps its note";
    EXPECT_EQ(port->starts, 1);
    // The long press during the held stop must not reach the port, otherwise the note being
    // finished would be cancelled.
    EXPECT_EQ(port->cancels, 0);
    EXPECT_TRUE(QFile::exists(*container.read(voiceRecordingPathProvider)));
}

TEST_F(Voice, PermissionAnswersAndTryAgain) {
    Gate hold;
    // Holds the request that make() triggers, so the tap below finds the permission still
    // unanswered.
    permission->hold = &hold;
    permission->answers = {platform::MicPermission::permanentlyDenied, platform::MicPermission::denied};
    make();
    tab->tapMic();
    drainEvents();
    EXPECT_EQ(port->starts, 0) << "a tap before the answer does nothing";
    hold.release();
    drainEvents();
    EXPECT_TRUE(tab->showsErrorView());
    EXPECT_EQ(tab->error(), std::optional<QString>(kPermanentlyDenied));
    EXPECT_TRUE(tab->offersSettings());
    permission->hold = nullptr;
    // Asks again and gets the second answer, a plain denial. The error view stays, but the stored
    // error and the settings offer from the first answer must go; the view then supplies its own
    // default text.
    tab->tryAgain();
    drainEvents();
    EXPECT_TRUE(tab->showsErrorView());
    EXPECT_FALSE(tab->error());
    EXPECT_FALSE(tab->offersSettings());
    EXPECT_EQ(voiceTabView(*tab).errorText, "Microphone permission required.");
}

TEST_F(Voice, NoInputDeviceRefusesAndOrderingGoesOn) {
    port->refuse = true;
    make();
    tab->setActive(true);
    drainEvents();
    EXPECT_EQ(tab->recState(), RecState::idle);
    EXPECT_EQ(tab->flash(), kStartFailed);
    EXPECT_TRUE(tab->flashIsError());
    // A failed start is only a flash. The error view is kept for a missing permission, which was
    // granted here.
    EXPECT_FALSE(tab->showsErrorView());
}

TEST(VoiceTabModel, DurationsAndMeter) {
    EXPECT_EQ(paddedDuration(7'000), "00:07");
    EXPECT_EQ(paddedDuration(75'000), "01:15");
    EXPECT_EQ(paddedDuration(720'000), "12:00");
    EXPECT_DOUBLE_EQ(meterLevel(-60), 0.1);
    // -45 already gives the lowest level, 0.1, and anything quieter such as -60 stays there.
    EXPECT_DOUBLE_EQ(meterLevel(-45), 0.1);
    EXPECT_DOUBLE_EQ(meterLevel(0), 1.0);
    EXPECT_DOUBLE_EQ(barHeight(0, 0.1), 4);
    // At full level the bar runs from 0.7 * 36 = 25.2 for a first argument of 0 up to 0.997 * 36 =
    // 35.892 for 0.99. The quiet bar above is 4 high.
    EXPECT_DOUBLE_EQ(barHeight(0.99, 1.0), (0.99 * 0.3 + 0.7) * 36);
    EXPECT_DOUBLE_EQ(barHeight(0.0, 1.0), 0.7 * 36);
}

// An upload gets three tries. A failed attach is tried again with the file already stored, so that
// case expects one upload and two attaches. The local file goes once in every case, also when all
// three tries fail.
TEST(VoiceUploadRetry, KeepsTheFileUntilAttachedOrTheLastTry) {
    ScopedManualClock clock;
    struct Case {
        const char *name;
        int uploadFailures;
        int attachFailures;
        bool attached;
        int uploads;
    } cases[] = {
        {"first try", 0, 0, true, 1},
        {"upload fails once", 1, 0, true, 2},
        {"attach fails once: no second upload", 0, 1, true, 1},
        {"every try fails", 3, 0, false, 3},
    };
    for (const Case &c : cases) {
        int uploads = 0, attaches = 0;
        std::vector<QString> deleted;
        VoiceUploadSteps steps;
        steps.upload = [&](const VoiceUpload &) -> QCoro::Task<QString> {
            ++uploads;
            // Upload fails by throwing and attach by returning a Failure, so both kinds of error
            // have to lead to another try. With 3 failures a fourth call would succeed and show up
            // as a wrong count.
            if (uploads <= c.uploadFailures) throw std::runtime_error("storage offline");
            co_return QStringLiteral("http://127.0.0.1/voice.m4a");
        };
        steps.attach = [&](QString, std::optional<int64_t>, QString) -> QCoro::Task<utils::Result<>> {
            ++attaches;
            if (attaches <= c.attachFailures) co_return utils::Failure{QStringLiteral("x"), QStringLiteral("offline")};
            co_return utils::Result<>();
        };
        steps.deleteFile = [&](const QString &p) { deleted.push_back(p); };
        bool done = false, attached = false;
        // The lambda captures nothing and takes everything as parameters. Parameters live in the
        // coroutine's frame, whereas captures would vanish with the temporary lambda while the
        // coroutine is still suspended.
        [](VoiceUploadSteps steps, bool *done, bool *attached) -> QCoro::Task<> {
            auto uploading = uploadVoiceNote(VoiceUpload{"WO-1", "u1", "/tmp/x.m4a", 900, 2, 1}, steps);
            const auto result = co_await uploading;
            *attached = result.ok();
            *done = true;
        }(steps, &done, &attached);
        // Draining first lets a failed try reach its pause, and the advance then ends that pause.
        // The cap of ten rounds turns a stuck upload into a failed assertion instead of an endless
        // loop.
        for (int i = 0; i < 10 && !done; ++i) {
            drainEvents();
            clock->advance(kVoiceRetryPauseMs * 4);
        }
        ASSERT_TRUE(done) << c.name;
        EXPECT_EQ(attached, c.attached) << c.name;
        EXPECT_EQ(uploads, c.uploads) << c.name;
        EXPECT_EQ(deleted, std::vector<QString>{"/tmp/x.m4a"}) << c.name << ": deleted once, at the end";
    }
}

// This error code is final: one try, no pause and retry, and the server's message reaches the
// caller unchanged.
TEST(VoiceUploadRetry, AFullStorageEndsTheUploadWithTheServersWords) {
    ScopedManualClock clock;
    int uploads = 0;
    VoiceUploadSteps steps;
    steps.upload = [&](const VoiceUpload &) -> QCoro::Task<QString> {
        ++uploads;
        throw cloud::Error(cloud::ErrorCode::ResourceExhausted, QStringLiteral("Storage is full. Ask the owner."));
        // Not reached, but the co_return makes this lambda a coroutine. The exception is then kept
        // in the task and thrown at the await, as with a real upload.
        co_return QString();
    };
    steps.attach = [](QString, std::optional<int64_t>, QString) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); };
    steps.deleteFile = [](const QString &) {};
    // Empty until the upload ends, so it serves both as the loop's stop signal and as the outcome.
    std::optional<utils::Result<>> result;
    [](VoiceUploadSteps steps, std::optional<utils::Result<>> *out) -> QCoro::Task<> {
        auto uploading = uploadVoiceNote(VoiceUpload{"WO-1", "u1", "/tmp/x.m4a", 900, 2, 1}, steps);
        *out = co_await uploading;
    }(steps, &result);
    for (int i = 0; i < 10 && !result; ++i) {
        drainEvents();
        clock->advance(kVoiceRetryPauseMs * 4);
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message(), QStringLiteral("Storage is full. Ask the owner."));
    EXPECT_EQ(uploads, 1) << "trying again does not free the storage";
}

/*
 * Builds the voice tab's recorder, microphone permission and file opener in one provider, so an
 * override replaces all three together. The opener turns a local path into a file URL and returns
 * what the platform's opener reports.
 */
#include "features/waiter_tablet/order/voice_services.h"

#include "features/waiter_tablet/taking/voice_audio_recorder.h"
#include "platform/external_links.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace features::waiter_tablet {

const state::Provider<VoiceTabServices> voiceServicesProvider(QStringLiteral("voiceServices"), [](state::Ref &) {
    VoiceTabServices services;
    services.recorder = std::make_shared<VoiceAudioRecorder>(platform::makeVoiceRecorder(), QDir::tempPath());
    services.permission = std::make_shared<platform::DesktopMicrophonePermission>();
    services.openFile = [](const QString &path) {
        // Only the tab's own recordings are handed out.
        const QFileInfo file(path);
        // Both halves must hold: "waiter_voice_1.m4a" goes on, "waiter_voice_1.wav" returns false.
        if (!file.fileName().startsWith(QLatin1String("waiter_voice_")) || file.suffix() != QLatin1String("m4a"))
            return false;
        return platform::openExternalLink(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    };
    return services;
});

}  // namespace features::waiter_tablet

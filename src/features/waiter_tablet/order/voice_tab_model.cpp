/*
 * Turns the controller's current state into the texts and icon the voice tab shows, and a sound
 * level into bar heights. The functions keep no state, so the view can be rebuilt on every change.
 */
#include "features/waiter_tablet/order/voice_tab_model.h"

#include "features/waiter_tablet/order/voice_tab_controller.h"

#include <algorithm>

namespace features::waiter_tablet {

// Cuts to whole seconds: 75,900 ms gives "01:15". Negative input gives "00:00", and an hour reads
// "60:00".
QString paddedDuration(int64_t ms) {
    const int64_t seconds = std::max<int64_t>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// -25 dB gives 0.5. The resting -60 dB would give -0.2 and is lifted to 0.1.
double meterLevel(double levelDb) {
    return std::clamp((levelDb + 50.0) / 50.0, 0.1, 1.0);
}

// u 0.5 at level 0.5 gives 18. u 0 at level 0.1 gives 2.52, raised to 4.
double barHeight(double u, double level) {
    return std::clamp((u * 0.3 + level * 0.7) * 36.0, 4.0, 36.0);
}

VoiceTabView voiceTabView(const VoiceTabController &c) {
    VoiceTabView view;
    view.errorView = c.showsErrorView();
    // The fallback shows after a refused "Try again", which leaves no error text.
    view.errorText = c.error().value_or(QStringLiteral("Microphone permission required."));
    view.openSettings = c.offersSettings();
    if (!c.flash().isEmpty()) view.flash = (c.flashIsError() ? QStringLiteral("⚠ ") : QStringLiteral("✓ ")) + c.flash();
    switch (c.recState()) {
    case RecState::idle:
        view.status = QStringLiteral("Tap mic to record an instruction for the kitchen");
        view.micIcon = Icon::mic;
        view.hint = QStringLiteral("Tap mic to start recording");
        break;
    case RecState::recording:
        view.status = QStringLiteral("Recording… %1").arg(paddedDuration(c.elapsedMs()));
        view.micIcon = Icon::stop;
        view.hint = QStringLiteral("Tap to stop · Long-press to cancel");
        break;
    case RecState::ready:
        view.status = QStringLiteral("Voice note ready · %1 · attaches to your next order")
                          .arg(paddedDuration(c.readyDurationMs()));
        view.micIcon = Icon::replay;
        view.hint = QStringLiteral("Tap mic to re-record");
        break;
    }
    view.readyTitle = QStringLiteral("Voice note · %1").arg(paddedDuration(c.readyDurationMs()));
    return view;
}

}  // namespace features::waiter_tablet

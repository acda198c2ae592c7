/*
 * Supplies provider overrides with which the order screen can open in a test without live order
 * streams or a microphone. withQuietOrderScreen joins the caller's overrides with fixed ones, and
 * the voice services among these are built by silentVoiceServices around a SilentRecorder. The
 * functions are inline because several test files may include this header.
 */
#pragma once

// What the order screen reads besides its menu, quiet, for tests of its other parts: no meal
// period, no running orders, no seat history, and a microphone that never records.

#include "core/state/providers.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter_tablet/order/voice_services.h"
#include "features/waiter_tablet/order/voice_tab_controller.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"
#include "platform/voice_recorder.h"

#include <QDir>

#include <memory>
#include <optional>
#include <vector>

namespace waiter_tablet_testing {

// Refuses every start, so there is never a recording to stop: stop() has no path to give and
// cancel() has nothing to undo.
class SilentRecorder final : public platform::VoiceRecorderPort {
public:
    QCoro::Task<bool> start(QString, platform::VoiceRecordingSettings) override { co_return false; }
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
    void cancel() override {}
    bool isRecording() const override { return false; }
};

inline features::waiter_tablet::VoiceTabServices silentVoiceServices() {
    features::waiter_tablet::VoiceTabServices services;
    // The recorder owns its port, and each call builds a fresh pair of services, so containers
    // share no recording state.
    services.recorder = std::make_shared<features::waiter_tablet::VoiceAudioRecorder>(
        std::make_unique<SilentRecorder>(), QDir::tempPath());
    services.permission = std::make_shared<platform::DesktopMicrophonePermission>();
    return services;
}

// `own` and the quiet rest.
inline std::vector<state::Override> withQuietOrderScreen(std::vector<state::Override> own) {
    using features::waiter::OrderList;
    // Each stream is given a ready value, not left waiting. For the meal period nullopt means that
    // no filter by meal applies, so items show whatever their meal times.
    std::vector<state::Override> quiet{
        features::cashier::activeMealPeriodStreamProvider.overrideWith(
            [](state::Ref &) { return state::Stream<std::optional<QString>>::value(std::nullopt); }),
        features::waiter::activeOrdersStreamProvider.overrideWith(
            [](state::Ref &) { return state::Stream<OrderList>::value({}); }),
        features::waiter_tablet::tableSeatHistoryProvider.overrideWith(
            [](state::Ref &, const features::waiter_tablet::TableSeat &) {
                return state::Stream<OrderList>::value({});
            }),
        features::waiter_tablet::voiceServicesProvider.overrideWith([](state::Ref &) { return silentVoiceServices(); }),
    };
    // The caller's overrides come first and these four are added behind them, so a test should not
    // pass one of the same providers in `own`.
    own.insert(own.end(), quiet.begin(), quiet.end());
    return own;
}

}  // namespace waiter_tablet_testing

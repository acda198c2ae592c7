#pragma once

// A waiter tablet's container for screen tests, over the test's own overrides: no meal period
// running, no live orders or seat history, and a voice tab on a device without a microphone.

#include "core/state/provider_container.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter_tablet/order/voice_services.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"
#include "platform/voice_recorder.h"
#include "support/no_microphone.h"

#include <QDir>

#include <memory>
#include <vector>

namespace testing_support {

inline std::vector<state::Override> quietTablet(std::vector<state::Override> overrides) {
    using namespace features::waiter_tablet;
    overrides.push_back(features::cashier::activeMealPeriodStreamProvider.overrideWith(
        [](state::Ref &) { return state::Stream<std::optional<QString>>::value(std::nullopt); }));
    overrides.push_back(features::waiter::activeOrdersStreamProvider.overrideWith(
        [](state::Ref &) { return state::Stream<features::waiter::OrderList>::value({}); }));
    overrides.push_back(tableSeatHistoryProvider.overrideWith([](state::Ref &, const TableSeat &) {
        return state::Stream<features::waiter::OrderList>::value({});
    }));
    overrides.push_back(voiceServicesProvider.overrideWith([](state::Ref &) {
        VoiceTabServices services;
        services.recorder = std::make_shared<VoiceAudioRecorder>(std::make_unique<NoMicrophone>(), QDir::tempPath());
        services.permission = std::make_shared<platform::DesktopMicrophonePermission>();
        return services;
    }));
    return overrides;
}

}  // namespace testing_support

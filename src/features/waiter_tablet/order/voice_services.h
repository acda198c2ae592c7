#pragma once

#include "core/state/providers.h"
#include "features/waiter_tablet/order/voice_tab_controller.h"

namespace features::waiter_tablet {

// The recorder (one for the run), the microphone permission and the file opener of the voice
// tab; tests set their own.
extern const state::Provider<VoiceTabServices> voiceServicesProvider;

}  // namespace features::waiter_tablet

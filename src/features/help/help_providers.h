#pragma once

#include "features/help/founder_demo_model.h"

#include "core/state/providers.h"

namespace features::help {

// The founder page's picker, uploads and server calls: a file dialog for MP4 and the gateway.
DemoVideoGateway serverDemoVideoGateway();

inline const auto demoVideoGatewayProvider = state::Provider<DemoVideoGateway>(
    QStringLiteral("demoVideoGateway"), [](state::Ref &) { return serverDemoVideoGateway(); });

}  // namespace features::help

#pragma once

#include "cloud/client/firestore.h"
#include "core/state/providers.h"

// The device's cloud client: the one door features take it through, each handing it to the
// repositories and gateways of its area. The application's wiring fills it with the started
// cloud's client; unfilled, it is the process's client (a test world's device, or one whose every
// call fails as unavailable before a cloud started).
inline const auto cloudClientProvider = state::Provider<cloud::Firestore>(
    QStringLiteral("cloudClient"), [](state::Ref &) { return cloud::Firestore::instance(); });

#pragma once

// The server call behind "Clear old kitchen orders" (tests set their own).

#include "core/state/providers.h"

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace features::settings {

struct StaleKitchenOrdersCall {
    // The server's counts (a dry run unless `apply`), or none on a failure.
    std::function<QCoro::Task<std::optional<QVariantMap>>(bool apply)> clear;
    // The text of the last failure ("" when none is known).
    std::function<QString()> lastError;
};

extern const state::Provider<StaleKitchenOrdersCall> staleKitchenOrdersCallProvider;

}  // namespace features::settings

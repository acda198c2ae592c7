#pragma once

// The server call behind "Clear old kitchen orders" (tests set their own).

#include "core/state/providers.h"
#include "core/utils/result.h"

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace features::settings {

struct StaleKitchenOrdersCall {
    // The server's counts (a dry run unless `apply`), or the failure with the text to show.
    std::function<QCoro::Task<utils::Result<QVariantMap>>(bool apply)> clear;
};

extern const state::Provider<StaleKitchenOrdersCall> staleKitchenOrdersCallProvider;

// A failed call with the server's `error`: the dry run names it ("Could not clear: …"), a failed
// apply says only that nothing was cleared.
utils::Failure staleClearFailure(bool apply, const QString &error);

}  // namespace features::settings

#pragma once

// What the ordering QR screens take from outside (tests set their own): whose links they are,
// and the clipboard.

#include "core/state/providers.h"

#include <QString>

#include <functional>
#include <optional>

namespace features::settings {

struct OrderingScope {
    QString restaurantUid;  // empty when there is none
    std::optional<QString> businessId;
};
extern const state::Provider<std::function<OrderingScope()>> orderingScopeProvider;

extern const state::Provider<std::function<void(QString)>> clipboardTextProvider;

}  // namespace features::settings

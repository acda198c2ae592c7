/*
 * Provides a lookup that asks currentPosition() afresh on each call, keeping no result.
 */
#include "features/settings/delivery_position.h"

namespace features::settings {

const state::Provider<PositionLookup> devicePositionProvider(QStringLiteral("devicePosition"), [](state::Ref &) {
    return PositionLookup([] { return currentPosition(); });
});

}  // namespace features::settings

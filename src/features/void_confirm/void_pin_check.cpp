/*
 * Provides the PIN check as a function that already carries its server, so callers pass just the
 * hash and the PIN.
 */
#include "features/void_confirm/void_pin_check.h"

namespace features::void_confirm {

const state::Provider<VoidPin::Server> voidPinServerProvider(QStringLiteral("voidPinServer"),
                                                             [](state::Ref &) { return VoidPin::Server(); });

const state::Provider<VoidPinCheck> voidPinCheckProvider(QStringLiteral("voidPinCheck"), [](state::Ref &ref) -> VoidPinCheck {
    // The server is watched, so overriding voidPinServerProvider also changes the check built
    // here.
    return [server = ref.watch(voidPinServerProvider)](std::optional<QString> hash, QString pin) {
        return VoidPin::verify(std::move(hash), std::move(pin), server);
    };
});

}  // namespace features::void_confirm

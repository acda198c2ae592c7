/*
 * Defines the two providers the background listeners share: one creates an empty memory that is
 * then handed out by shared pointer, the other passes on the signed-in session.
 */
#include "features/cashier/order/listener_memory.h"

#include "features/auth/auth_providers.h"

namespace features::cashier {

const state::Provider<std::shared_ptr<ListenerMemory>> listenerMemoryProvider(
    QStringLiteral("listenerMemory"), [](state::Ref &) { return std::make_shared<ListenerMemory>(); });

const state::Provider<std::optional<AuthSession>> listenerSessionProvider(QStringLiteral("listenerSession"),
                                                                          [](state::Ref &ref) {
                                                                              // Watched and not just read, so a change of session
                                                                              // reaches the listeners.
                                                                              return ref.watch(authProvider);
                                                                          });

}  // namespace features::cashier

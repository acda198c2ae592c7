/*
 * Holds one record for the whole run, created on the first call of listenerMemory(), and empties
 * it on request. The reset also zeroes the count behind cashierSendsInFlight(), which is kept
 * outside the record. The session provider only passes on what authProvider holds.
 */
#include "features/cashier/listener_memory.h"

#include "features/auth/auth_providers.h"
#include "features/cashier/send_in_flight.h"

namespace features::cashier {

void ListenerMemory::reset() {
    streamConfirmed.clear();
    firstMissingAtMs.clear();
    childStampInFlight.clear();
    closeBatchesInProgress.clear();
    cashierSendsInFlight() = 0;
}

ListenerMemory &listenerMemory() {
    static ListenerMemory memory;
    return memory;
}

const state::Provider<std::optional<AuthSession>> listenerSessionProvider(QStringLiteral("listenerSession"),
                                                                          [](state::Ref &ref) {
                                                                              return ref.watch(authProvider);
                                                                          });

}  // namespace features::cashier

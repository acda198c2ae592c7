#pragma once

// What the two background listeners beside the cart remember for their container's life: the
// kitchen reconciliation's ids seen and missing and the orphan stamps under way, the SEND KOT
// sends it waits for, and the close batches being billed.

#include "core/state/providers.h"
#include "models/auth_session.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace features::cashier {

struct ListenerMemory {
    // Linked kitchen order ids seen in the live list at least once.
    QSet<QString> streamConfirmed;
    // Linked ids missing from the live list: when they were first found missing (ms).
    QHash<QString, int64_t> firstMissingAtMs;
    // Later rounds whose orphan stamp is running.
    QSet<QString> childStampInFlight;
    // Close batches whose bill is being minted and whose rounds are being marked.
    QSet<QString> closeBatchesInProgress;
    // SEND KOT sends in progress; the reconciliation stands still above 0, so the cart is never
    // rebuilt from a half-written send.
    int sendsInFlight = 0;
};

// The memory the listeners of a container use, one per container (a second till has its own).
extern const state::Provider<std::shared_ptr<ListenerMemory>> listenerMemoryProvider;

// The signed-in session as the listeners read it: the session of authProvider.
extern const state::Provider<std::optional<AuthSession>> listenerSessionProvider;

}  // namespace features::cashier

#pragma once

// What the two background listeners beside the cart remember for the whole run, in one object a
// test can reset: the kitchen reconciliation's ids seen and missing and the orphan stamps under
// way, and the close batches being billed. The SEND KOT count (send_in_flight.h) is reset with it.

#include "core/state/providers.h"
#include "models/auth_session.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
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

    // Forgets everything, the SEND KOT count included.
    void reset();
};

// The memory of this run.
ListenerMemory &listenerMemory();

// The memory the listeners of a container use: this run's; a test gives a second till its own.
inline const auto listenerMemoryProvider =
    state::Provider<ListenerMemory *>(QStringLiteral("listenerMemory"), [](state::Ref &) { return &listenerMemory(); });

// The signed-in session as the listeners read it: the session of authProvider.
extern const state::Provider<std::optional<AuthSession>> listenerSessionProvider;

}  // namespace features::cashier

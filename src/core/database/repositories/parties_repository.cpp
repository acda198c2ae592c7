/*
 * Looks parties up in the local box and leaves the order of box and cloud steps to the shared
 * helpers. save and remove use different ones, as only remove waits for the cloud's answer.
 */
#include "core/database/repositories/parties_repository.h"

#include "core/database/database_service.h"
#include "core/database/repositories/box_then_cloud.h"
#include "core/firebase/firebase_service.h"

#include <algorithm>

std::vector<PartiesRepository::PartyPtr> PartiesRepository::getAll() const {
    std::vector<PartyPtr> parties = DatabaseService::partiesBox().values();
    // Sorts the fetched list of pointers by a strict comparison, as std::sort requires;
    // `lastActivity()` is asked anew at each comparison.
    std::sort(parties.begin(), parties.end(),
              [](const PartyPtr &a, const PartyPtr &b) { return a->lastActivity().isAfter(b->lastActivity()); });
    return parties;
}

// An id the box does not hold gives the null fallback, so callers must check before use.
PartiesRepository::PartyPtr PartiesRepository::getById(const QString &id) const {
    return DatabaseService::partiesBox().get(id, nullptr);
}

QCoro::Task<> PartiesRepository::save(Party party) const {
    QCoro::Task<> storing = box_then_cloud::putThenPush(DatabaseService::partiesBox(), std::move(party),
                                                        &FirebaseService::syncParty, QStringLiteral("syncParty"));
    co_await storing;
}

QCoro::Task<> PartiesRepository::remove(QString id) const {
    return box_then_cloud::removeThenAwaitDelete(DatabaseService::partiesBox(), std::move(id),
                                                 &FirebaseService::deleteParty, QStringLiteral("deleteParty"));
}

#pragma once

#include "models/party.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

// The credit book's parties in the box "parties", each under its id. Holds no state: every
// query reads the box anew. Writes go to the box first, then to the cloud.
class PartiesRepository {
public:
    using PartyPtr = std::shared_ptr<Party>;

    // Every party, latest activity first (equal activity in no set order).
    std::vector<PartyPtr> getAll() const;
    // The stored party, or null.
    PartyPtr getById(const QString &id) const;

    // Completes once the box holds the party; its cloud push runs on without the caller.
    QCoro::Task<> save(Party party) const;
    // Completes once the party is gone from the box and the cloud delete has been answered
    // or has failed (its failure is only logged).
    QCoro::Task<> remove(QString id) const;
};

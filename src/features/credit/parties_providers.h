#pragma once

// Every party of the credit book with its ledger, latest activity first, and the operations that
// change them. Each operation stores the party in the box and sends the cloud only its change
// (entries appended or removed, or the edited fields), so two devices writing one ledger at once
// both keep their entries. Operations run one at a time, in the order called.

#include "core/database/repositories/parties_repository.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "features/credit/one_at_a_time.h"

#include <QCoroTask>

class RegionConfig;

#include <memory>
#include <vector>

namespace features::credit {

using Parties = std::vector<PartiesRepository::PartyPtr>;

class PartiesNotifier final : public state::StateNotifier<Parties> {
public:
    explicit PartiesNotifier(PartiesRepository repository);

    // A new party, or an edit of a stored one (then only name, phone and note reach the cloud).
    QCoro::Task<> addParty(Party party);
    QCoro::Task<> removeParty(QString partyId);
    QCoro::Task<> addEntry(QString partyId, PartyEntry entry);
    // Every entry with that id goes.
    QCoro::Task<> removeEntry(QString partyId, QString entryId);
    // Posts a credit sale ("gave") to the party with the phone's digits read the region's way, or a
    // new one.
    QCoro::Task<> addCreditForCustomer(QString name, QString note, QString phone, double amount,
                                       const RegionConfig *region);
    Parties reload();

private:
    QCoro::Task<> store(std::shared_ptr<Party> party);

    PartiesRepository repository_;
    std::shared_ptr<OneAtATime> gate_ = std::make_shared<OneAtATime>();
};

// The phone's decimal digits.
QString digitsOf(const QString &text);

inline const auto partiesRepositoryProvider =
    state::Provider<PartiesRepository>("partiesRepository", [](state::Ref &) { return PartiesRepository(); });
inline const auto partiesProvider = state::StateNotifierProvider<PartiesNotifier>(
    "parties", [](state::Ref &ref) { return std::make_unique<PartiesNotifier>(ref.watch(partiesRepositoryProvider)); });
ZERBANO_RELOADED_FROM_BOX(partiesProvider, state::ReloadSlot::parties);

// No value: the live mirror of "parties" (desk roles only); its refresh reloads the parties.
extern const state::Provider<void> partyLiveSyncProvider;

}  // namespace features::credit

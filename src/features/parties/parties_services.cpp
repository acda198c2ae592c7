/*
 * Connects the ledger's needs to the bill store, the accounts repository and the till session;
 * building the provider only sets up the functions, and the bill and the shift are looked up at
 * each call.
 */
#include "features/parties/parties_services.h"

#include "core/database/repositories/bill_repository.h"
#include "features/accounts/accounts_repository.h"
#include "features/dayclose/shift_gate.h"

namespace features::parties {

const state::Provider<PartiesServices> partiesServicesProvider("partiesServices", [](state::Ref &ref) {
    // `openShiftId` runs after this builder has returned, so it keeps the container's address
    // rather than `ref`; the container must outlive it.
    state::ProviderContainer *container = &ref.container();
    const accounts::AccountsRepository accounts = ref.watch(accounts::accountsRepositoryProvider);
    PartiesServices s;
    s.billByNumber = [](QString number) -> std::optional<Bill> {
        if (const auto bill = BillRepository().getByBillNumber(number, true)) return *bill;
        return std::nullopt;
    };
    s.saveMovement = [accounts](AccountMovement movement) { return accounts.saveMovement(movement); };
    s.deleteMovementsFor = [accounts](QString entryId) { return accounts.deleteMovementsFor(std::move(entryId)); };
    s.openShiftId = [container] { return dayclose::tillSessionIdNow(*container); };
    return s;
});

}  // namespace features::parties

#pragma once

// What the credit book screens need beyond the parties: the bill a ledger note names, the
// postings on the money accounts, and the open shift a cash posting belongs to. Tests override
// the provider.

#include "core/state/providers.h"
#include "models/bill.h"
#include "models/money_account.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace features::parties {

struct PartiesServices {
    // The bill of that number on this device, voided ones too.
    std::function<std::optional<Bill>(QString number)> billByNumber;
    // Starts the posting's cloud write; false without a cloud root.
    std::function<bool(AccountMovement)> saveMovement;
    // Deletes every posting of the entry (answered from the cloud client's cache when offline).
    std::function<QCoro::Task<>(QString entryId)> deleteMovementsFor;
    // This device's open, uncounted shift.
    std::function<std::optional<QString>()> openShiftId;
};

extern const state::Provider<PartiesServices> partiesServicesProvider;

}  // namespace features::parties

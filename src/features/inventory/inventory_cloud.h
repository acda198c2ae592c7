#pragma once

// The stock's cloud calls the screens make, behind a provider so tests answer them: the
// kitchen's request batch and the owner's answer to a request.

#include "core/firebase/inventory_gateway.h"
#include "core/state/providers.h"
#include "models/inventory.h"

#include <QCoroTask>

#include <functional>
#include <vector>

namespace features::inventory {

using RequestsSent = firebase::stock::RequestsSent;
using RequestClaim = firebase::stock::RequestClaim;

struct InventoryCloud {
    std::function<QCoro::Task<RequestsSent>(std::vector<InventoryRequest>)> submitRequests;
    // Sets the status only while the request is still "pending" in the cloud.
    std::function<QCoro::Task<RequestClaim>(QString requestId, QString status)> answerRequest;
};

inline const auto inventoryCloudProvider = state::Provider<InventoryCloud>("inventoryCloud", [](state::Ref &) {
    return InventoryCloud{
        [](std::vector<InventoryRequest> requests) {
            return firebase::stock::submitRequests(std::move(requests));
        },
        [](QString id, QString status) {
            return firebase::stock::claimRequest(std::move(id), std::move(status));
        },
    };
});

}  // namespace features::inventory

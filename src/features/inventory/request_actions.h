#pragma once

// What the stock request pages do, without widgets: the owner's fulfil and reject, the kitchen's
// sending, and the texts each outcome shows.

#include "core/state/provider_container.h"
#include "core/utils/result.h"
#include "features/inventory/inventory_cloud.h"
#include "features/inventory/requests_model.h"

#include <QCoroTask>
#include <QString>

namespace features::inventory {

enum class Answered { done, answeredElsewhere, failed };

// Claims the request as "fulfilled" in the cloud; only when this device's claim is taken, the
// requested quantity leaves the stock (source "request"). A refused claim takes nothing.
QCoro::Task<Answered> fulfilRequest(state::ProviderContainer &container, InventoryRequest request);
QCoro::Task<Answered> rejectRequest(state::ProviderContainer &container, InventoryRequest request);
// "Fulfilled — stock updated", "Already answered on another device.", "" after a rejection.
QString answeredMessage(Answered outcome, bool fulfil);

// The kitchen's sending: builds the requests from what is entered and waits at most 10 seconds.
// Sent (or queued), the screen closes with the answer's text; a failure keeps it open.
inline constexpr int64_t kKitchenSendWaitMs = 10'000;
QCoro::Task<utils::Result<QString>> sendKitchenRequests(state::ProviderContainer &container, EnteredQuantities entered,
                                                   QString requestedBy);
// Who a request comes from: the signed-in name, else "Kitchen".
QString requesterName(state::ProviderContainer &container);

}  // namespace features::inventory

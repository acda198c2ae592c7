/*
 * Carries out the actions on stock requests: the owner's answers and the kitchen's sending. An
 * answer goes to the cloud first, and its claim decides the outcome; fulfilling then also takes
 * the quantity from local stock. Sending builds the requests from the entered quantities, submits
 * them with a limit on the wait, and turns the result into a text or a failure.
 */
#include "features/inventory/request_actions.h"

#include "core/router/route_session.h"
#include "core/utils/async.h"
#include "core/utils/ids.h"
#include "core/utils/result.h"
#include "features/inventory/inventory_log.h"
#include "features/inventory/inventory_providers.h"

namespace features::inventory {

namespace {

// A failed claim leaves the switch and shares the final return, so a value outside the listed ones
// also counts as failed.
Answered answeredOf(RequestClaim claim) {
    switch (claim) {
    case RequestClaim::taken:
        return Answered::done;
    case RequestClaim::refused:
        return Answered::answeredElsewhere;
    case RequestClaim::failed:
        break;
    }
    return Answered::failed;
}

}  // namespace

// The request is taken by value so that the coroutine holds its own copy across each co_await. The
// container is a reference and has to outlive the task.
QCoro::Task<Answered> fulfilRequest(state::ProviderContainer &container, InventoryRequest request) {
    const InventoryCloud cloud = container.read(inventoryCloudProvider);
    // The claim comes before the stock change. If two devices fulfil the same request, the one
    // whose claim is refused returns below without touching its stock, so the quantity is not
    // taken twice.
    auto answering = cloud.answerRequest(request.id, QStringLiteral("fulfilled"));
    const Answered outcome = answeredOf(co_await answering);
    if (outcome != Answered::done) {
        inventoryLog(QStringLiteral("fulfil of %1 not taken (%2)")
                                .arg(request.id, outcome == Answered::failed ? QStringLiteral("failed")
                                                                             : QStringLiteral("answered elsewhere")));
        co_return outcome;
    }
    // The item is looked up after the claim was awaited, so the stock change starts from the item
    // as it is now and not as it was before the wait.
    const InventoryRepository repository = container.read(inventoryRepositoryProvider);
    // The item may have been deleted meanwhile: the request stays fulfilled, the stock untouched.
    if (const auto item = repository.getItemById(request.itemId)) {
        auto consuming = container.notifier(inventoryItemsProvider)
                             .consume(*item, request.qty, fulfilNote(request), QStringLiteral("request"));
        co_await consuming;
    }
    co_return Answered::done;
}

QCoro::Task<Answered> rejectRequest(state::ProviderContainer &container, InventoryRequest request) {
    const InventoryCloud cloud = container.read(inventoryCloudProvider);
    auto answering = cloud.answerRequest(request.id, QStringLiteral("rejected"));
    co_return answeredOf(co_await answering);
}

// A completed rejection gives an empty string, meaning there is nothing to announce; the other
// outcomes read the same for both actions.
QString answeredMessage(Answered outcome, bool fulfil) {
    switch (outcome) {
    case Answered::done:
        return fulfil ? QStringLiteral("Fulfilled — stock updated") : QString();
    case Answered::answeredElsewhere:
        return QStringLiteral("Already answered on another device.");
    case Answered::failed:
        break;
    }
    return QStringLiteral("Could not update the request — check the connection.");
}

QString requesterName(state::ProviderContainer &container) {
    const std::optional<AuthSession> session = container.read(routeSessionProvider);
    // A name made only of blanks counts as missing. A real name is returned as stored, without
    // trimming.
    if (!session || session->name.trimmed().isEmpty()) return QStringLiteral("Kitchen");
    return session->name;
}

QCoro::Task<utils::Result<QString>> sendKitchenRequests(state::ProviderContainer &container, EnteredQuantities entered,
                                                        QString requestedBy) {
    const InventoryItems items = container.read(inventoryItemsProvider);
    const std::vector<InventoryRequest> requests =
        buildRequests(entered, items, requestedBy, DateTime::now(), [] { return ids::newUuid(); });
    const auto count = requests.size();
    const InventoryCloud cloud = container.read(inventoryCloudProvider);
    auto sending = async::withTimeout(cloud.submitRequests(requests), kKitchenSendWaitMs);
    const std::optional<RequestsSent> sent = co_await sending;
    // No result within the wait is reported like a queued one. This check also has to come before
    // the switch, which dereferences sent.
    if (!sent || *sent == RequestsSent::queued)
        co_return QStringLiteral("Request sent — will reach the owner when online.");
    switch (*sent) {
    case RequestsSent::written:
        co_return QStringLiteral("%1 request(s) sent to owner").arg(count);
    case RequestsSent::noScope:
        co_return utils::Failure{QStringLiteral("Not sent: this device is not connected to a restaurant."),
                                 QStringLiteral("no restaurant scope")};
    // Any other result leaves the switch for the refusal at the end, so a newly added value is
    // reported as not sent until it gets its own case.
    default:
        break;
    }
    co_return utils::Failure{QStringLiteral("Not sent: the cloud refused the request. Check the connection "
                                            "and try again."),
                             QStringLiteral("the cloud refused the requests")};
}

}  // namespace features::inventory
